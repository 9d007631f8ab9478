/*
 * Moves the frame count between two bounds by doubling and halving, on the caller's clock:
 * Underrun grows it, Tick shrinks it, and NearMiss restarts the while that Tick measures.
 */
#include "backends/sdl/buffer_size.h"

#include <algorithm>

namespace platform::sdl {
namespace {

constexpr std::int64_t Ns(double seconds) { return static_cast<std::int64_t>(seconds * 1e9); }

}  // namespace

BufferSize::BufferSize(int smallest_frames, int largest_frames)
    : smallest_(smallest_frames),
      largest_(std::max(smallest_frames, largest_frames)),
      frames_(smallest_frames),
      quiet_ns_(Ns(kQuietWhileS)) {}

void BufferSize::Underrun(std::int64_t now_ns) {
    // Compared before the count and time below are overwritten; the first underrun is never
    // urgent.
    urgent_ = underruns_ > 0 && now_ns - underrun_ns_ < Ns(kRecurrenceS);
    ++underruns_;
    underrun_ns_ = now_ns;
    // A halving that did not hold: wait longer before the next one.
    if (halved_ && now_ns - changed_ns_ < quiet_ns_) {
        // Repeated failures give 60, 120, 240 seconds and so on, up to 960.
        quiet_ns_ = std::min(2 * quiet_ns_, Ns(kLongestQuietWhileS));
    }
    halved_ = false;
    changed_ = true;
    changed_ns_ = quiet_from_ns_ = now_ns;
    frames_ = std::min(2 * frames_, largest_);
}

void BufferSize::NearMiss(std::int64_t now_ns) { quiet_from_ns_ = now_ns; }

void BufferSize::Tick(std::int64_t now_ns) {
    if (!changed_ || now_ns - quiet_from_ns_ < quiet_ns_) return;
    // Clearing the flag lets each halving shorten the while only once, even at the smallest size.
    if (halved_) {
        // The last halving held: the machine is quieter again.
        halved_ = false;
        quiet_ns_ = std::max(quiet_ns_ / 2, Ns(kQuietWhileS));
    }
    if (frames_ == smallest_) return;
    halved_ = true;
    changed_ns_ = quiet_from_ns_ = now_ns;
    frames_ = std::max(frames_ / 2, smallest_);
}

}  // namespace platform::sdl
