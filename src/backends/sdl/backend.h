// What the parts of the window backend share: the window, the event loop, the sound card.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::sdl {

using Clock = std::chrono::steady_clock;

inline std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The window (window.cpp).
bool VideoOpen();
// Before the window opens, while the program waits: the display is connected, which shows
// nothing and is most of the time from the end of the waits to the first picture. Once.
void PrepareVideo();
// Whether the window has shown a picture since it opened.
bool PictureShown();
// Pixels changed, or the window needs its picture again, and it is not on screen yet.
bool PresentPending();
// The earliest moment the next update may go on screen: one display refresh after the last.
Clock::time_point NextPresentAt();
// Whether an update begun `at` would be done by `deadline`.
bool PresentFits(Clock::time_point at, Clock::time_point deadline);
// Puts the framebuffer on screen when something is pending, a refresh has passed and the
// update would be done by `deadline`; then takes the events that came.
void PresentIfDue(Clock::time_point now, Clock::time_point deadline = Clock::time_point::max());
// The window lost its picture (uncovered, resized): show it again even if nothing changed.
void MarkExposed();
// Alt+Enter: full screen, or back to the window.
void ToggleFullScreen();
void SetWindowTitle(const std::string& title);
void CloseVideo();

// The voice (announce.cpp): a key came, so a tone's readout still waiting is dropped; and, as
// the program ends, a short wait for what is still to be said to reach the speech service.
void HeardKey();
void SayLastWords();

// A notice in the title bar for a few seconds, from any thread (title_notice.cpp); shown as
// the events are taken.
void NoticeInTitle(const std::string& text);
void ShowTitleNotice();

// The event loop (events.cpp).
void HandleEvent(const SDL_Event& event);
void PumpEvents();

// The MIDI input of --midi-in (midi_in.cpp): its descriptor, readable while a message waits, for
// the waits that end for one; -1 without. Whether a message waits, the ports looked at now
// and then.
int MidiFd();
bool MidiQueued();

// The sound card (speaker.cpp). Opening is tried once; without a device the speaker is silent.
void OpenAudioOnce();
void CloseAudio();

}  // namespace platform::sdl
