#include "backends/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform::sdl {
namespace {

using std::chrono::milliseconds;

// The end of a wait that must end on time is slept apart; SDL's waits count whole milliseconds.
constexpr auto kPreciseTail = milliseconds(1);

// Where SDL's wait serves, a MIDI message is looked for this often.
constexpr auto kMidiSlice = milliseconds(5);

// The display connection's descriptor, or -1 where SDL's wait serves.
int connection_fd = -1;

// Sleeps on the descriptors (the connection, the MIDI input's) until `until`, or only looks
// when it has passed: true when one has something to read.
bool PollUntil(Clock::time_point until, int first_fd, int second_fd = -1) {
    const auto left = std::max(until - Clock::now(), Clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    pollfd fds[2] = {{first_fd, POLLIN, 0}, {second_fd, POLLIN, 0}};
    const int ready = ppoll(fds, second_fd >= 0 ? 2 : 1, &timeout, nullptr);
    // A signal (SDL makes a quit of it) counts as something that came.
    return ready > 0 || (ready < 0 && errno == EINTR);
}

bool WaitOnConnection(Clock::time_point until, WakeUp wake_up, int midi_fd) {
    // What the display sent before was taken in by the caller's pump; an event another thread
    // queued counts too.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return true;
    // Waking from a long sleep takes a tenth of a millisecond or more; from a short one it is
    // prompt, so a wait that must end on time sleeps its end apart.
    if (wake_up == WakeUp::OnTime && until - Clock::now() > 2 * kPreciseTail) {
        if (PollUntil(until - kPreciseTail, connection_fd, midi_fd)) return true;
    }
    return PollUntil(until, connection_fd, midi_fd);
}

// SDL's wait cannot watch the MIDI input's descriptor: with one, it waits in slices.
bool WaitWithSdl(Clock::time_point until, int midi_fd) {
    for (;;) {
        if (midi_fd >= 0 && PollUntil(Clock::now(), midi_fd)) return true;
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        const auto slice = midi_fd >= 0 ? std::min(left, kMidiSlice) : left;
        if (slice <= 2 * kPreciseTail) break;
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>((slice - kPreciseTail).count()))) {
            return true;
        }
        if (slice == left) break;
    }
    if (midi_fd >= 0) return PollUntil(until, midi_fd);
    std::this_thread::sleep_until(until);
    return false;
}

}  // namespace

void WatchDisplay(SDL_Window* window) {
    // The kernel lets a sleep run up to 50 µs over by default, to gather wake-ups; this
    // thread's sleeps are the program's timing.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    connection_fd = -1;
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        connection_fd = ConnectionNumber(info.info.x11.display);
    }
}

void ForgetDisplay() { connection_fd = -1; }

bool WaitForDisplay(Clock::time_point until, WakeUp wake_up, bool midi) {
    const int midi_fd = midi ? MidiFd() : -1;
    return connection_fd >= 0 ? WaitOnConnection(until, wake_up, midi_fd)
                              : WaitWithSdl(until, midi_fd);
}

bool WaitForMidi(Clock::time_point until) { return PollUntil(until, MidiFd()); }

}  // namespace platform::sdl
