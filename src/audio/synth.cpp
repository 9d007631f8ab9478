#include "audio/synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/hardware.h"

namespace audio {

namespace {

// Time runs in ticks of 1 / (2 * platform::kTimerClockHz) sample: a half period of divisor d is
// then exactly sample_rate_hz * d ticks, so edges never drift however long a tone lasts.
constexpr std::int64_t kTicksPerSample = 2 * std::int64_t{platform::kTimerClockHz};
// Far enough that sample * kTicksPerSample cannot overflow (over two years at 48 kHz).
constexpr std::int64_t kLastSample =
    std::numeric_limits<std::int64_t>::max() / kTicksPerSample - 1024;

constexpr float kAmplitude = 8192.0f;  // -12 dBFS

}  // namespace

const StepTable& LinearPhaseStep() {
    static const std::vector<float> rows =
        step::Tabulate(step::LinearPhaseResponse(), kLinearPhaseLookahead);
    static const StepTable table{rows.data(), kLinearPhaseLookahead};
    return table;
}

ToneSynth::ToneSynth(int sample_rate_hz, const StepTable& step)
    : sample_rate_hz_(std::max(sample_rate_hz, 1)), step_(step) {}

void ToneSynth::Start(std::int64_t at_sample, std::uint16_t hz) {
    if (hz <= platform::kSpeakerSilentMaxHz) return;
    Post(at_sample, hz);
}

void ToneSynth::Stop(std::int64_t at_sample) { Post(at_sample, 0); }

void ToneSynth::Post(std::int64_t at_sample, std::uint16_t hz) {
    // Late or out-of-order events go to the first moment they can still be placed exactly.
    at_sample =
        std::clamp(at_sample, std::max(EarliestEventSample(), last_event_sample_), kLastSample);
    last_event_sample_ = at_sample;
    if (queue_count_ == kQueueCapacity) {
        // Flooded: the newest pending event gives way, so at least the final state is right.
        queue_[(queue_head_ + queue_count_ - 1) % kQueueCapacity] = {at_sample, hz};
        return;
    }
    queue_[(queue_head_ + queue_count_) % kQueueCapacity] = {at_sample, hz};
    ++queue_count_;
}

void ToneSynth::Render(std::int16_t* out, std::size_t count) {
    while (count > 0) {
        const std::size_t block = std::min(count, kBlockSamples);
        const auto block_end = rendered_samples_ + static_cast<std::int64_t>(block);
        Generate((block_end + step_.lookahead) * kTicksPerSample);
        for (std::size_t i = 0; i < block; ++i) out[i] = NextSample();
        out += block;
        count -= block;
    }
}

// Places every step before `horizon_ticks`: the events and the square wave's own edges.
void ToneSynth::Generate(std::int64_t horizon_ticks) {
    constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    for (;;) {
        const std::int64_t event_ticks =
            queue_count_ > 0 ? queue_[queue_head_].at_sample * kTicksPerSample : kNever;
        const std::int64_t edge_ticks = sounding_ ? next_edge_ticks_ : kNever;
        if (std::min(event_ticks, edge_ticks) >= horizon_ticks) return;
        if (event_ticks <= edge_ticks) {
            Apply(queue_[queue_head_]);
            queue_head_ = (queue_head_ + 1) % kQueueCapacity;
            --queue_count_;
        } else {
            AddStep(edge_ticks, -2.0f * sign_ * kAmplitude);
            sign_ = -sign_;
            next_edge_ticks_ += half_period_ticks_;
        }
    }
}

void ToneSynth::Apply(const Event& event) {
    const std::int64_t at_ticks = event.at_sample * kTicksPerSample;
    if (event.hz == 0) {
        if (sounding_) AddStep(at_ticks, -sign_ * kAmplitude);
        sounding_ = false;
        return;
    }
    const std::int64_t divisor = platform::kTimerClockHz / event.hz;
    const std::int64_t half_period_ticks = sample_rate_hz_ * divisor;
    if (sounding_) {
        // A new pitch keeps the phase: the rest of this half period is stretched to the new one.
        const double left = static_cast<double>(next_edge_ticks_ - at_ticks);
        next_edge_ticks_ = at_ticks + std::llround(left * static_cast<double>(half_period_ticks) /
                                                   static_cast<double>(half_period_ticks_));
    } else {
        AddStep(at_ticks, kAmplitude);
        sounding_ = true;
        sign_ = 1.0f;
        next_edge_ticks_ = at_ticks + half_period_ticks;
    }
    half_period_ticks_ = half_period_ticks;
}

namespace {

// into[j - from] += height x (the step interpolated between two phases) at tap j.
void AddTaps(float* __restrict into, const float* __restrict before, const float* __restrict after,
             std::size_t from, std::size_t to, float height, float weight) {
    for (std::size_t j = from; j < to; ++j) {
        into[j - from] += height * (before[j] + weight * (after[j] - before[j]));
    }
}

}  // namespace

void ToneSynth::AddStep(std::int64_t at_ticks, float height) {
    constexpr int kTaps = step::kTaps;
    constexpr std::size_t kMask = kRingSamples - 1;
    const std::int64_t sample = at_ticks / kTicksPerSample;
    const double phase =
        static_cast<double>(at_ticks % kTicksPerSample) * step::kPhases / kTicksPerSample;
    const int row = static_cast<int>(phase);
    const float weight = static_cast<float>(phase - row);
    const float* before = step_.rows + row * kTaps;
    const float* after = before + kTaps;
    const auto first = static_cast<std::size_t>(sample - step_.lookahead + 1) & kMask;
    // The taps in at most two runs that do not wrap the ring, so that each loop vectorises.
    const std::size_t unwrapped = std::min<std::size_t>(kTaps, kRingSamples - first);
    AddTaps(correction_.data() + first, before, after, 0, unwrapped, height, weight);
    AddTaps(correction_.data(), before, after, unwrapped, kTaps, height, weight);
    level_change_[static_cast<std::size_t>(sample + 1) & kMask] += height;
}

std::int16_t ToneSynth::NextSample() {
    const auto slot = static_cast<std::size_t>(rendered_samples_) & (kRingSamples - 1);
    level_ += level_change_[slot];
    const float value = level_ + correction_[slot];
    level_change_[slot] = 0.0f;
    correction_[slot] = 0.0f;
    ++rendered_samples_;
    // To the nearest, a tie to even, as lrint rounds, without its call: adding and taking away
    // 1.5 x 2^23 leaves no bits below the point, and |value| stays far under 2^22.
    constexpr float kRoundingBias = 12582912.0f;
    const float rounded = (value + kRoundingBias) - kRoundingBias;
    return static_cast<std::int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
}

std::int64_t ToneSynth::RenderedSamples() const { return rendered_samples_; }

std::int64_t ToneSynth::EarliestEventSample() const {
    return rendered_samples_ + LookaheadSamples();
}

}  // namespace audio
