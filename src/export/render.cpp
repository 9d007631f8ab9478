#include "export/render.h"

#include <algorithm>
#include <array>

#include "audio/synth.h"

namespace exporter {
namespace {

// Large blocks: each goes to the file in one write.
constexpr std::size_t kBlockSamples = 65536;

// Renders up to sample `until` (exclusive) into the sink, a block at a time.
bool RenderUntil(audio::ToneSynth& synth, std::int64_t until, const SampleSink& sink) {
    static std::array<std::int16_t, kBlockSamples> block;  // too large for the stack
    while (synth.RenderedSamples() < until) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(until - synth.RenderedSamples(), kBlockSamples));
        synth.Render(block.data(), count);
        if (!sink(block.data(), count)) return false;
    }
    return true;
}

}  // namespace

std::int64_t StepStartSample(std::int64_t index, std::uint16_t delay_ms, int rate_hz) {
    const std::int64_t scaled = index * delay_ms * rate_hz;
    return audio::kLinearPhaseLookahead + (scaled + 500) / 1000;
}

std::int64_t SongSamples(const song::SongSteps& steps, int rate_hz) {
    const auto count = static_cast<std::int64_t>(steps.tones.size());
    return StepStartSample(count, steps.delay_ms, rate_hz) + audio::kLinearPhaseLookahead;
}

bool RenderSong(const song::SongSteps& steps, int rate_hz, const SampleSink& sink) {
    audio::ToneSynth synth(rate_hz);
    const int lookahead = audio::kLinearPhaseLookahead;
    // Each event is posted just before the samples it reaches are rendered.
    for (std::size_t i = 0; i < steps.tones.size(); ++i) {
        const std::int64_t at =
            StepStartSample(static_cast<std::int64_t>(i), steps.delay_ms, rate_hz);
        if (!RenderUntil(synth, at - lookahead, sink)) return false;
        synth.Start(at, steps.tones[i]);
    }
    const auto count = static_cast<std::int64_t>(steps.tones.size());
    const std::int64_t end = StepStartSample(count, steps.delay_ms, rate_hz);
    if (!RenderUntil(synth, end - lookahead, sink)) return false;
    synth.Stop(end);
    return RenderUntil(synth, SongSamples(steps, rate_hz), sink);
}

}  // namespace exporter
