// The speaker's synthesizer as a WebAssembly module of its own, for the page's sound worklet:
// the same renderer as the window backend's audio callback and the exporter.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <optional>

#include "audio/synth.h"

namespace {

// The worklet renders 128 frames at a time.
constexpr std::size_t kMostFrames = 128;

std::optional<audio::ToneSynth> synth;
std::array<std::int16_t, kMostFrames> samples{};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void synth_open(int sample_rate_hz) { synth.emplace(sample_rate_hz); }

// Sample positions come as doubles: JavaScript has no 64-bit integers to give.
EMSCRIPTEN_KEEPALIVE void synth_start(double at_sample, int hz) {
    synth->Start(static_cast<std::int64_t>(at_sample), static_cast<std::uint16_t>(hz));
}

EMSCRIPTEN_KEEPALIVE void synth_stop(double at_sample) {
    synth->Stop(static_cast<std::int64_t>(at_sample));
}

// Renders `count` (at most 128) samples; gives where they are.
EMSCRIPTEN_KEEPALIVE const std::int16_t* synth_render(int count) {
    synth->Render(samples.data(), static_cast<std::size_t>(count));
    return samples.data();
}
}
