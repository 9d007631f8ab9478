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

// The display connection's descriptor, or -1 where SDL's wait serves.
int connection_fd = -1;

// Sleeps on the connection until `until`: true when it has something to read.
bool PollConnection(Clock::time_point until) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    pollfd connection{connection_fd, POLLIN, 0};
    const int ready = ppoll(&connection, 1, &timeout, nullptr);
    // A signal (SDL makes a quit of it) counts as something that came.
    return ready > 0 || (ready < 0 && errno == EINTR);
}

bool WaitOnConnection(Clock::time_point until, WakeUp wake_up) {
    // What the display sent before was taken in by the caller's pump; an event another thread
    // queued counts too.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return true;
    // Waking from a long sleep takes a tenth of a millisecond or more; from a short one it is
    // prompt, so a wait that must end on time sleeps its end apart.
    if (wake_up == WakeUp::OnTime && until - Clock::now() > 2 * kPreciseTail) {
        if (PollConnection(until - kPreciseTail)) return true;
    }
    return PollConnection(until);
}

bool WaitWithSdl(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left > 2 * kPreciseTail &&
        SDL_WaitEventTimeout(nullptr, static_cast<int>((left - kPreciseTail).count()))) {
        return true;
    }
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

bool WaitForDisplay(Clock::time_point until, WakeUp wake_up) {
    return connection_fd >= 0 ? WaitOnConnection(until, wake_up) : WaitWithSdl(until);
}

}  // namespace platform::sdl
