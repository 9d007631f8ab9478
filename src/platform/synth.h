// The speaker's voice: renders timestamped tone events into band-limited square-wave samples.
// The audio callback of the window backend and the tests both use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ToneSynth {
public:
    explicit ToneSynth(int sample_rate_hz);

    // An event stamped at sample s is centred on output sample s. Events come in
    // non-decreasing order of s; one stamped before `EarliestEventSample()` is moved there.
    // hz <= 18 is ignored (a sounding tone goes on, silence stays silence).
    void Start(std::int64_t at_sample, std::uint16_t hz);
    void Stop(std::int64_t at_sample);

    // Renders the next `count` samples (mono, signed 16 bit).
    void Render(std::int16_t* out, std::size_t count);

    std::int64_t RenderedSamples() const;
    // The first sample at which a new event can still take effect exactly.
    std::int64_t EarliestEventSample() const;
    int SampleRateHz() const;

    // How far ahead of rendering an event must be posted to be placed exactly.
    static int LookaheadSamples();
};

}  // namespace platform
