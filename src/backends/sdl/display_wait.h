// Sleeping until the display has something for the program. SDL's own timed wait looks at the
// display a dozen times around each sleep and counts whole milliseconds; on X11 the program
// sleeps on the display's connection itself, to the nanosecond of the steady clock.
#pragma once

#include "backends/sdl/backend.h"

namespace platform::sdl {

// The window's display is watched from now on (only X11 gives its connection; elsewhere the
// wait is SDL's own).
void WatchDisplay(SDL_Window* window);
void ForgetDisplay();

// Whether a sleep must end on time (a timed wait's end) or may end a little late (an idle
// program's next frame or its next look around).
enum class WakeUp { OnTime, Whenever };

// Sleeps until the display sends something or `until`; with `midi`, a MIDI message waiting
// ends it too. True when woken early: what came is for PumpEvents to take. Events the display
// sent along with an answer are no longer on its connection: whoever asks the display
// something takes them in before this.
bool WaitForDisplay(Clock::time_point until, WakeUp wake_up, bool midi);
// Without a window: sleeps until `until` or a MIDI message waits; true for the message.
bool WaitForMidi(Clock::time_point until);

}  // namespace platform::sdl
