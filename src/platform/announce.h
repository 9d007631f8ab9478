// Announcements: a sentence for each change on the screen, for people who cannot see it. The
// backend hands them on (the page's live region, a voice) and never makes the program wait.
#pragma once

#include <chrono>
#include <string_view>

namespace platform {

enum class AnnounceKind {
    Now,
    // The frequency a tone leaves on screen: said kToneReadoutQuiet later, and dropped when a
    // key or another announcement comes first, so that nothing is said over keys played in a
    // row or held. The backend keeps the wait: only it sees a key the moment it arrives.
    ToneReadout,
};

inline constexpr std::chrono::milliseconds kToneReadoutQuiet{500};

// Code page 437 text, as the console's.
void Announce(std::string_view text, AnnounceKind kind = AnnounceKind::Now);

// The window's backend: from now on the announcements are spoken (the command line asked).
void SpeakAnnouncements();

}  // namespace platform
