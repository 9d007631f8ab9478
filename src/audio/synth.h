// The speaker's voice: renders timestamped tone events into band-limited square-wave samples.
// The audio callback of the window backend and the tests both use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "audio/step_design.h"

namespace audio {

// A band-limited step, tabulated (see step_design.h): what the synth adds at every edge.
struct StepTable {
    const float* rows;  // step::kPhases + 1 rows of step::kTaps
    // The taps before the edge: how far ahead of rendering an event must be known.
    int lookahead;
};

// Symmetric about its edge, half of it ahead: built at first use.
const StepTable& LinearPhaseStep();
inline constexpr int kLinearPhaseLookahead = step::kTaps / 2;

class ToneSynth {
public:
    explicit ToneSynth(int sample_rate_hz, const StepTable& step = LinearPhaseStep());

    // An event stamped at sample s has its edge at output sample s (a linear-phase step is
    // centred on it, a minimum-phase one starts there). Events come in non-decreasing order of
    // s; one stamped before `EarliestEventSample()` is moved there.
    // hz <= 18 is ignored (a sounding tone goes on, silence stays silence).
    void Start(std::int64_t at_sample, std::uint16_t hz);
    void Stop(std::int64_t at_sample);

    // Renders the next `count` samples (mono, signed 16 bit).
    void Render(std::int16_t* out, std::size_t count);

    std::int64_t RenderedSamples() const;
    // The first sample at which a new event can still take effect exactly.
    std::int64_t EarliestEventSample() const;

    // How far ahead of rendering an event must be posted to be placed exactly.
    int LookaheadSamples() const { return step_.lookahead; }
    // How long after its sample an event's step still changes the output.
    int StepTailSamples() const { return step::kTaps - step_.lookahead; }

private:
    // Pending events; when full, a new event replaces the newest pending one.
    static constexpr std::size_t kQueueCapacity = 256;
    // Rendering goes in blocks so every step of a block fits the ring before it is read.
    static constexpr std::size_t kBlockSamples = 128;
    static constexpr std::size_t kRingSamples = 256;
    static_assert(kBlockSamples + step::kTaps <= kRingSamples);
    static_assert((kRingSamples & (kRingSamples - 1)) == 0);

    struct Event {
        std::int64_t at_sample;
        std::uint16_t hz;  // 0 stops the tone
    };

    void Post(std::int64_t at_sample, std::uint16_t hz);
    void Generate(std::int64_t horizon_ticks);
    void Apply(const Event& event);
    void AddStep(std::int64_t at_ticks, float height);
    std::int16_t NextSample();

    int sample_rate_hz_;
    StepTable step_;
    std::int64_t rendered_samples_ = 0;

    std::array<Event, kQueueCapacity> queue_{};
    std::size_t queue_head_ = 0;
    std::size_t queue_count_ = 0;
    std::int64_t last_event_sample_ = 0;

    // The square wave; times in ticks (see synth.cpp).
    bool sounding_ = false;
    float sign_ = 1.0f;
    std::int64_t half_period_ticks_ = 0;
    std::int64_t next_edge_ticks_ = 0;

    // Naive level changes and band-limiting corrections, by sample index modulo the ring.
    std::array<float, kRingSamples> level_change_{};
    std::array<float, kRingSamples> correction_{};
    float level_ = 0.0f;
};

}  // namespace audio
