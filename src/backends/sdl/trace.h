// An opt-in record of what the window backend did and when, for the benchmarks in bench/. With
// VRANDOLK_TRACE=FILE in the environment it keeps, in memory, the key arrivals, the tone events,
// every buffer of rendered audio and every present, and writes them to FILE (the samples to
// FILE.s16) when the process ends. Unset, a trace point costs the test of one flag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sdl::trace {

namespace detail {
extern const bool enabled;
}

inline bool On() { return detail::enabled; }

// Times are NowNs(); samples count from the first the speaker rendered. A device is opened
// once, and again whenever its buffers change size.
void AudioOpened(std::int64_t ns, int rate_hz, int buffer_frames, std::int64_t latency_samples);
void KeyArrived(std::int64_t ns);
// hz 0 is a stop.
void ToneEvent(std::int64_t ns, std::int64_t at_sample, std::uint16_t hz);
// From the audio callback, once it has rendered `count` samples from `first_sample`.
void Rendered(std::int64_t ns, std::int64_t first_sample, const std::int16_t* samples,
              std::size_t count);
void Presented(std::int64_t ns, std::uint64_t draw_count);
// From the audio callback: a new audio thread's priority (0 normal, 1 raised to real time, 2
// real-time already); the clock's latency line, its moves and the underruns it saw, whenever one
// of them changes; the card stopping in silence at `next_sample`.
void AudioThread(std::int64_t ns, int priority);
void ClockChanged(std::int64_t ns, std::int64_t latency_samples, int moves, int underruns);
void Parked(std::int64_t ns, std::int64_t next_sample);
// From a tone's start: the stopped card starts again.
void Resumed(std::int64_t ns);
// At the end of the process, once the audio device is closed.
void Write();

}  // namespace platform::sdl::trace
