// A program busy with a long file still takes its window's events now and then: a closed
// window or a SIGTERM ends it at once, and keys typed meanwhile are queued.
#include "backends/sdl/backend.h"
#include "platform/console.h"

namespace {

constexpr auto kBusyLook = std::chrono::milliseconds(20);

}  // namespace

namespace platform {

void ServeWhileBusy() {
    using platform::sdl::Clock;
    static Clock::time_point last_look{};
    const auto now = Clock::now();
    if (now - last_look < kBusyLook) return;
    last_look = now;
    platform::sdl::PumpEvents();
}

}  // namespace platform
