#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform::sdl {
namespace {

using std::chrono::milliseconds;

// SDL's waits count whole milliseconds; the end of one is slept precisely instead.
constexpr auto kPreciseTail = milliseconds(2);

// The display connection's descriptor, or -1 where SDL's wait serves.
int connection_fd = -1;

bool WaitOnConnection(Clock::time_point until) {
    // What the display sent before was taken in by the caller's pump; an event another thread
    // queued counts too.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return true;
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

bool WaitWithSdl(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left > kPreciseTail && SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count() - 1))) {
        return true;
    }
    std::this_thread::sleep_until(until);
    return false;
}

}  // namespace

void WatchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    connection_fd = -1;
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        connection_fd = ConnectionNumber(info.info.x11.display);
    }
}

void ForgetDisplay() { connection_fd = -1; }

bool WaitForDisplay(Clock::time_point until) {
    return connection_fd >= 0 ? WaitOnConnection(until) : WaitWithSdl(until);
}

}  // namespace platform::sdl
