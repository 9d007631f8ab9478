// The keyboard service and the timer's waiting: both keep the window served, so keys are
// queued, the picture is updated and a closed window ends the program wherever it is.
#include <algorithm>
#include <string>
#include <thread>

#include "backends/sdl/backend.h"
#include "backends/sdl/display_wait.h"
#include "backends/sdl/keymap.h"
#include "backends/sdl/trace.h"
#include "input/key_buffer.h"
#include "input/typematic.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/midi_in.h"
#include "platform/speaker.h"

namespace platform::sdl {
namespace {

using std::chrono::milliseconds;

// A blocked read wakes this often even with nothing to do.
constexpr auto kIdleWake = milliseconds(100);
// Without a window only signals bring events; they are looked for this often.
constexpr auto kSignalPoll = milliseconds(10);

struct Input {
    input::KeyBuffer keys;
    input::Typematic typematic;
    input::KeyTranslator translator{typematic};
    int empty_polls = 0;
    ShutdownRoutine shutdown = nullptr;
    void* shutdown_context = nullptr;
    bool shutting_down = false;
};

Input& Inputs() {
    static Input input;
    return input;
}

// The window was closed: the program shuts down as with Esc, from wherever it is. A second
// close while its routine runs changes nothing; the routine ends the process itself.
void CloseRequested() {
    auto& in = Inputs();
    if (in.shutting_down) return;
    in.shutting_down = true;
    if (in.shutdown != nullptr) in.shutdown(in.shutdown_context);
    EndProcess(0);
}

// Sleeps until an event comes or `until`, whichever is first; with `midi`, a MIDI message
// waiting ends it too. True when there may be events to take. Every update of the window takes
// the events its answer brought (PresentIfDue), so from here on only the display's connection
// can bring one.
bool SleepForEvent(Clock::time_point until, WakeUp wake_up, bool midi) {
    const auto now = Clock::now();
    if (until <= now) return false;
    if (VideoOpen()) return WaitForDisplay(until, wake_up, midi);
    const bool signals = SDL_WasInit(SDL_INIT_EVENTS) != 0;
    const auto wake = signals ? std::min(until, now + kSignalPoll) : until;
    if (midi && MidiFd() >= 0) return WaitForMidi(wake) || signals;
    std::this_thread::sleep_until(wake);
    return signals;
}

// Serves the window until `deadline`, accurately on the steady clock; with `midi`, only until
// a MIDI message waits.
void ServeUntil(Clock::time_point deadline, bool midi) {
    for (;;) {
        PresentIfDue(Clock::now(), deadline);
        const auto now = Clock::now();
        if (now >= deadline || (midi && MidiQueued())) return;
        auto wake = deadline;
        const auto slot = std::max(now, NextPresentAt());
        if (PresentPending() && PresentFits(slot, deadline)) wake = std::min(wake, slot);
        const bool woke =
            SleepForEvent(wake, wake == deadline ? WakeUp::OnTime : WakeUp::Whenever, midi);
        // Done; what came meanwhile waits for the next poll.
        if (Clock::now() >= deadline) return;
        if (woke) PumpEvents();
    }
}

// The held key's repeat that fell due. Only the program's polls and reads take it, after the
// events that came: a key-up taken meanwhile stops it, and a repeat taken during a pass's wait
// would hold the tone for another pass after the key was let go.
void TakeRepeat() {
    auto& in = Inputs();
    in.typematic.Poll(Clock::now(), in.keys);
}

// An idle program sleeps until the next frame while something waits to be shown; with nothing
// left to show, only an event, the held key's next repeat or, with `midi`, a MIDI message can
// give it work. What came is taken.
void SleepIdle(bool midi) {
    auto until = PresentPending() ? NextPresentAt() : Clock::now() + kIdleWake;
    if (const auto repeat = Inputs().typematic.NextDue()) until = std::min(until, *repeat);
    if (SleepForEvent(until, WakeUp::Whenever, midi)) PumpEvents();
    TakeRepeat();
}

// The second code of an extended key, or a key the poll before took, needs no look at the
// display. With `midi`, a MIDI message waiting ends the wait too.
void WaitForKey(bool midi) {
    auto& in = Inputs();
    const auto came = [&in, midi] { return in.keys.Waiting() || (midi && MidiQueued()); };
    if (!came()) {
        PumpEvents();
        TakeRepeat();
    }
    while (!came()) {
        PresentIfDue(Clock::now());
        if (came()) break;  // it came with the update's answer
        SleepIdle(midi);
    }
    in.empty_polls = 0;
}

}  // namespace

void HandleEvent(const SDL_Event& event) {
    auto& in = Inputs();
    switch (event.type) {
        case SDL_KEYDOWN: {
            HeardKey();
            std::string names;
            const input::KeyPress press = PressOf(event.key.keysym, names);
            if (input::SwitchesFullScreen(press)) {
                if (event.key.repeat == 0) ToggleFullScreen();
                break;
            }
            if (trace::On() && event.key.repeat == 0) trace::KeyArrived(NowNs());
            in.translator.KeyDown(press, event.key.repeat != 0, Clock::now(), in.keys);
            break;
        }
        case SDL_KEYUP: {
            std::string names;
            in.translator.KeyUp(PressOf(event.key.keysym, names), in.keys);
            break;
        }
        case SDL_TEXTINPUT:
            in.translator.Text(event.text.text, in.keys);
            break;
        case SDL_QUIT:
            CloseRequested();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    MarkExposed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    in.translator.FocusLost();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void PumpEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    // One look at the display per call: SDL_PollEvent would look again for every event taken.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        HandleEvent(event);
    }
    Inputs().translator.Flush(Inputs().keys);
    ShowTitleNotice();
}

}  // namespace platform::sdl

namespace platform {

using namespace platform::sdl;

// A poll or a read that finds a key does not update the window: the program is about to draw
// its answer to the key, and the picture in between would stand for microseconds.
bool KeyWaiting() {
    auto& in = Inputs();
    PumpEvents();
    TakeRepeat();
    if (in.keys.Waiting()) {
        in.empty_polls = 0;
        return true;
    }
    // The window's first picture waits until the program idles: its first pass draws the rest
    // of the start screen after this poll, and the next picture could go up only a display
    // refresh later.
    if (PictureShown()) PresentIfDue(Clock::now());
    // Polled again with nothing there: the program idles, so sleep until a key, a MIDI message
    // or the next frame. The first poll after a key never sleeps, so a tone's end is not held
    // back; nor does a poll with a MIDI message waiting for the pass to take it.
    if (++in.empty_polls > 1 && VideoOpen() && !in.keys.Waiting() && !MidiQueued()) {
        SleepIdle(true);
        if (!in.keys.Waiting()) PresentIfDue(Clock::now());
    }
    if (!in.keys.Waiting()) return false;
    in.empty_polls = 0;
    return true;
}

std::uint8_t ReadKeyCode() {
    WaitForKey(false);
    return Inputs().keys.Read();
}

KeyStroke ReadKeyStroke() {
    WaitForKey(false);
    return input::StrokeOf(Inputs().keys.ReadWhole());
}

void WaitMs(std::uint16_t delay_ms) {
    // A program that waits is busy: its next poll does not sleep.
    Inputs().empty_polls = 0;
    if (delay_ms == 0) return;
    const auto deadline = Clock::now() + milliseconds(delay_ms);
    PrepareVideo();
    ServeUntil(deadline, false);
}

std::uint16_t WaitMsOrMidi(std::uint16_t delay_ms) {
    Inputs().empty_polls = 0;
    if (delay_ms == 0) return 0;
    const auto deadline = Clock::now() + milliseconds(delay_ms);
    PrepareVideo();
    ServeUntil(deadline, true);
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<std::uint16_t>(std::max<milliseconds::rep>(left.count(), 0));
}

void WaitForKeyOrMidi() { WaitForKey(true); }

void SetShutdownRoutine(ShutdownRoutine routine, void* context) {
    Inputs().shutdown = routine;
    Inputs().shutdown_context = context;
}

}  // namespace platform
