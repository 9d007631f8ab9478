#include "platform/sdl/sample_clock.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

SampleClock::SampleClock(int rate_hz, int buffer_samples, int lookahead_samples)
    : rate_hz_(rate_hz),
      latency_(buffer_samples + lookahead_samples + std::llround(kJitterMs * rate_hz / 1000.0)),
      ahead_limit_(static_cast<double>(latency_ - buffer_samples - lookahead_samples)),
      silent_slack_(kSilentSlackMs * rate_hz / 1000.0),
      sounding_slack_(kSoundingSlackMs * rate_hz / 1000.0) {}

void SampleClock::Start(std::int64_t now_ns) {
    anchored_ = false;
    anchor_ns_ = now_ns;
    anchor_sample_ = 0.0;
}

double SampleClock::PositionAt(std::int64_t at_ns) const {
    return anchor_sample_ + static_cast<double>(at_ns - anchor_ns_) * rate_hz_ / 1e9;
}

std::int64_t SampleClock::SampleFor(std::int64_t at_ns) const {
    return std::llround(PositionAt(at_ns)) + latency_;
}

void SampleClock::OnCallback(std::int64_t now_ns, std::int64_t first_sample, bool silent) {
    if (!anchored_) {
        // The first callback shows where the device really is.
        anchored_ = true;
        anchor_ns_ = now_ns;
        anchor_sample_ = static_cast<double>(first_sample);
        have_block_ = false;
        block_count_ = 0;
        return;
    }
    const double lead = static_cast<double>(first_sample) - PositionAt(now_ns);
    // Ahead by more than the margin, events would come too late to be placed exactly.
    if (lead > ahead_limit_) {
        Shift(lead);
        return;
    }
    Track(lead);
    if (!have_block_) return;
    const double recent_max = std::max(full_block_max_, block_max_);
    // A silent speaker keeps the card within the slack either way, so that a tone begun later
    // has the whole margin before a fast card makes the mapping jump under it.
    if (silent && recent_max > silent_slack_) {
        Shift(recent_max);
        return;
    }
    if (recent_max < -(silent ? silent_slack_ : sounding_slack_)) Shift(recent_max);
}

void SampleClock::Track(double lead) {
    block_max_ = block_count_ == 0 ? lead : std::max(block_max_, lead);
    if (++block_count_ < kBlockCallbacks) return;
    full_block_max_ = block_max_;
    have_block_ = true;
    block_count_ = 0;
}

void SampleClock::Shift(double samples) {
    anchor_sample_ += samples;
    ++moves_;
    have_block_ = false;
    block_count_ = 0;
}

}  // namespace platform::sdl
