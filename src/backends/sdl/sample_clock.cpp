#include "backends/sdl/sample_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::sdl {
namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();
// A silent speaker lets the line follow the card to within this many samples.
constexpr double kSilentToleranceSamples = 1.0;

}  // namespace

SampleClock::SampleClock(int rate_hz, int buffer_samples, int lookahead_samples, int ring_buffers,
                         bool waits_to_render)
    : rate_hz_(rate_hz),
      buffer_(buffer_samples),
      lookahead_(lookahead_samples),
      ring_buffers_(ring_buffers),
      waits_to_render_(waits_to_render),
      drift_margin_(kDriftMarginMs * rate_hz / 1000.0),
      max_margin_(kMaxMarginMs * rate_hz / 1000.0),
      sounding_slack_(kSoundingSlackMs * rate_hz / 1000.0),
      stall_ns_(std::llround(kStallBuffers * buffer_samples * 1e9 / rate_hz)) {
    UpdateMargin();
}

void SampleClock::UpdateMargin() {
    const double spread = std::max(spread_, last_window_spread_);
    margin_ =
        std::min(max_margin_, drift_margin_ + std::max<double>(kMinSpreadSamples, 2.0 * spread));
    // A callback that renders when it comes needs an event a buffer ahead, and more by as much
    // as it may come early; one that waits for the line needs only what it waits short of it.
    latency_ = waits_to_render_
                   ? kRenderLeadSamples + lookahead_ + 1
                   : buffer_ + lookahead_ + static_cast<std::int64_t>(std::ceil(margin_));
}

std::int64_t SampleClock::RenderAtNs(std::int64_t first_sample) const {
    if (!waits_to_render_) return std::numeric_limits<std::int64_t>::min();
    // When an on-time callback would render a buffer less the lead: the card then holds one
    // buffer and the lead, as events up to then are placed from the first sample on.
    const double due = static_cast<double>(first_sample + buffer_ - kRenderLeadSamples);
    return anchor_ns_ +
           static_cast<std::int64_t>(std::ceil((due - anchor_sample_) * 1e9 / rate_hz_));
}

void SampleClock::Start(std::int64_t now_ns, std::int64_t first_sample) {
    anchored_ = false;
    parked_ = false;
    // Until the first callback shows where the device is, it is taken to start now.
    anchor_ns_ = now_ns;
    anchor_sample_ = static_cast<double>(first_sample + ring_buffers_ * buffer_);
    last_callback_ns_ = -1;
    stall_watch_ = false;
    ResetBlocks();
    have_last_block_ = false;
}

double SampleClock::PositionAt(std::int64_t at_ns) const {
    return anchor_sample_ + static_cast<double>(at_ns - anchor_ns_) * rate_hz_ / 1e9;
}

std::int64_t SampleClock::SampleFor(std::int64_t at_ns) const {
    if (parked_) return park_sample_ + ring_buffers_ * buffer_ + latency_;
    return std::llround(PositionAt(at_ns)) + latency_;
}

std::int64_t SampleClock::DrainedNs(std::int64_t next_sample) const {
    // An on-time callback comes as the write before it ends, the device's ring full.
    const double drained =
        static_cast<double>(next_sample + ring_buffers_ * buffer_ - kRenderLeadSamples);
    return anchor_ns_ +
           static_cast<std::int64_t>(std::floor((drained - anchor_sample_) * 1e9 / rate_hz_));
}

void SampleClock::Park(std::int64_t next_sample) {
    parked_ = true;
    park_sample_ = next_sample;
}

void SampleClock::Resume(std::int64_t now_ns) {
    if (!parked_) return;
    parked_ = false;
    // As if an on-time callback rendered, now, what plays once the device's first buffers
    // have: the event is placed exactly where it would have been on a running card.
    anchored_ = true;
    anchor_ns_ = now_ns;
    anchor_sample_ = static_cast<double>(park_sample_ + ring_buffers_ * buffer_);
    last_callback_ns_ = -1;
    stall_watch_ = false;
    refill_ = ring_buffers_;
    ResetBlocks();
    have_last_block_ = false;
}

void SampleClock::OnCallback(std::int64_t now_ns, std::int64_t first_sample, bool silent,
                             bool card_paced) {
    stalled_ = false;
    if (parked_) Resume(now_ns);
    if (!anchored_) {
        // The first callback shows where the device really is; those it renders along with
        // this one, before anything plays, are no earlier than the line.
        anchored_ = true;
        anchor_ns_ = now_ns;
        anchor_sample_ = static_cast<double>(first_sample + ring_buffers_ * buffer_);
        last_callback_ns_ = now_ns;
        refill_ = ring_buffers_;
        return;
    }
    const bool stalled = last_callback_ns_ >= 0 && now_ns - last_callback_ns_ > stall_ns_;
    stalled_ = stalled;
    last_callback_ns_ = now_ns;
    const double lead = static_cast<double>(first_sample) - PositionAt(now_ns);
    if (!card_paced) {
        if (stalled) WatchFromStall();
        // The card had room before the render ended, which came this lead before the line's
        // moment for the next: the card is that far ahead at least, and is sure to be ahead of
        // the line when the lead is more than half the render lead, since it gave room before
        // the render could have been late by the rest. Then the line moves, and else the block
        // keeps the lead as a bound that its maximum must not fall below.
        if (lead > kRenderLeadSamples / 2.0) {
            Shift(lead);
        } else if (block_count_ > 0) {
            block_max_ = std::max(block_max_, lead);
        }
        return;
    }
    // Ahead by more than the margin, events would come too late to be placed exactly (or, for
    // a callback that waits to render, the card would hold less than it should): the line
    // moves at once, and the margin learns from it.
    if (lead > margin_) {
        spread_ = std::max(spread_, lead);
        stall_watch_ = false;
        Shift(lead);
        return;
    }
    if (stalled) WatchFromStall();
    if (stall_watch_ && WatchStall(lead)) return;
    // A device filling its buffers from empty renders them at once, later than the line: no
    // measure of the callbacks' lateness.
    if (refill_ > 0) {
        --refill_;
        return;
    }
    if (Track(lead)) BlockDone(silent);
}

void SampleClock::WatchFromStall() {
    // Whether the card lost time shows in the callbacks after the stall.
    if (!stall_watch_) {
        const double before =
            std::max(have_block_ ? full_block_max_ : kNone, block_count_ > 0 ? block_max_ : kNone);
        stall_watch_ = before != kNone;
        before_stall_ = before;
    }
    watched_ = 0;
    ResetBlocks();
    refill_ = ring_buffers_;
}

bool SampleClock::WatchStall(double lead) {
    after_stall_ = watched_ == 0 ? lead : std::max(after_stall_, lead);
    if (++watched_ < kStallWatchCallbacks) return false;
    stall_watch_ = false;
    // The callbacks after the stall may all have come as late as any usually do.
    const double lateness = std::max(lateness_, last_window_lateness_);
    const double tolerance =
        std::max<double>(kMinLossSamples + lateness, 2.0 * std::max(spread_, last_window_spread_));
    const double lost = before_stall_ - after_stall_;
    if (lost <= tolerance) return false;
    // An underrun: the card is behind by what it did not play, and stays so. Keeping the line
    // would add that to every later tone's latency; moving it by just that keeps a tone
    // sounding through the gap as long as it was held, gap and all.
    ++underruns_;
    have_last_block_ = false;
    Shift(-lost);
    // A few callbacks measure the loss to within their wake-ups; the next block says the rest.
    refine_ = true;
    return true;
}

bool SampleClock::Track(double lead) {
    block_max_ = block_count_ == 0 ? lead : std::max(block_max_, lead);
    // The least of the larger of two callbacks in a row: as low as a stall's watch may find
    // the card when it lost nothing.
    if (block_count_ == 1) block_low_ = std::max(lead, last_lead_);
    if (block_count_ > 1) block_low_ = std::min(block_low_, std::max(lead, last_lead_));
    last_lead_ = lead;
    if (++block_count_ < kBlockCallbacks) return false;
    full_block_max_ = block_max_;
    have_block_ = true;
    block_count_ = 0;
    return true;
}

void SampleClock::BlockDone(bool silent) {
    NoteSpread(full_block_max_ + shifted_, block_low_ + shifted_);
    if (refine_) {
        // Back where the card was before the underrun, to the sample.
        refine_ = false;
        const double error = full_block_max_ - before_stall_;
        if (std::abs(error) > kSilentToleranceSamples) {
            Shift(error);
            return;
        }
    }
    if (silent) {
        UpdateMargin();
        if (std::abs(full_block_max_) > kSilentToleranceSamples) Shift(full_block_max_);
        return;
    }
    if (full_block_max_ < -sounding_slack_) Shift(full_block_max_);
}

void SampleClock::NoteSpread(double block_max, double block_low) {
    if (have_last_block_) spread_ = std::max(spread_, block_max - last_block_max_);
    have_last_block_ = true;
    last_block_max_ = block_max;
    lateness_ = std::max(lateness_, block_max - block_low);
    if (++window_blocks_ < kSpreadWindowBlocks) return;
    last_window_spread_ = spread_;
    last_window_lateness_ = lateness_;
    spread_ = 0.0;
    lateness_ = 0.0;
    window_blocks_ = 0;
}

void SampleClock::Shift(double samples) {
    anchor_sample_ += samples;
    shifted_ += samples;
    ++moves_;
    ResetBlocks();
}

void SampleClock::ResetBlocks() {
    have_block_ = false;
    block_count_ = 0;
}

}  // namespace platform::sdl
