// `vrandolk play SONG.raw`: a song played as F3 then Space would play it, without a window, on
// the sound card or the PC speaker, each step starting on an absolute clock.
#pragma once

#include <optional>
#include <string>

#include "platform/speaker.h"

struct PlayCommand {
    std::string song;             // "-": standard input
    std::optional<int> delay_ms;  // instead of the song's own
    bool quiet = false;           // no progress line
    bool loop = false;            // again from the start, until stopped
};

// Ends the process: 0 at the end, 66 for a song it cannot read; Ctrl-C, SIGTERM and SIGHUP
// end it by their signal, the speaker silenced first. `speaker` sounds the tones.
[[noreturn]] void RunPlay(const PlayCommand& command, const platform::SpeakerOutput& speaker);
