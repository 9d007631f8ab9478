/*
 * Collects timed records of keys, tones, presented frames and audio rendering in memory, and puts
 * them on disk only when Write is called, so that recording does no file work. Program and audio
 * records go into separate vectors, because nothing here takes a lock. AudioOpened has to come
 * before the device starts calling back: it reserves the audio side's room, and until then that
 * side's records are dropped.
 */
#include "backends/sdl/trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::sdl::trace {
namespace detail {
// Read once, at static initialization. Any value counts, even an empty one: only a missing
// variable gives null.
const bool enabled = std::getenv("VRANDOLK_TRACE") != nullptr;
}

namespace {

// Enough for a session of eleven minutes; the pages are touched only as they fill. A render
// record per 64-frame buffer, and room for the audio thread's other records.
constexpr std::size_t kMaxSamples = std::size_t{48000} * 660;
// 31,680,000 samples / 64 = 495,000 renders, and 65,536 more make 560,536 records.
constexpr std::size_t kMaxRenders = kMaxSamples / 64 + 65536;

struct Record {
    // Only the pointer is kept until Write, so it must be a string literal.
    const char* kind;
    std::int64_t ns;
    std::int64_t a;
    std::int64_t b;
    std::int64_t c = 0;
};

struct Log {
    // The program thread's records...
    std::vector<Record> events;
    // ...and the audio thread's, never reallocated there: what does not fit is dropped.
    std::vector<Record> renders;
    std::vector<std::int16_t> samples;
    bool truncated = false;
    int rate_hz = 0;
    int buffer_frames = 0;
    std::int64_t latency_samples = 0;
};

Log& L() {
    static Log log;
    return log;
}

void WriteSamples(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    const auto& samples = L().samples;
    std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), file);
    std::fclose(file);
}

}  // namespace

void AudioOpened(std::int64_t ns, int rate_hz, int buffer_frames, std::int64_t latency_samples) {
    auto& log = L();
    // A rate of 0 means no device yet. A reopened device adds only its own record: the header
    // keeps the first one's values.
    if (log.rate_hz == 0) {
        log.rate_hz = rate_hz;
        log.buffer_frames = buffer_frames;
        log.latency_samples = latency_samples;
        log.renders.reserve(kMaxRenders);
        log.samples.reserve(kMaxSamples);
    }
    log.events.push_back({"device", ns, buffer_frames, latency_samples});
}

void KeyArrived(std::int64_t ns) { L().events.push_back({"key", ns, 0, 0}); }

void ToneEvent(std::int64_t ns, std::int64_t at_sample, std::uint16_t hz) {
    L().events.push_back({"tone", ns, at_sample, hz});
}

void Rendered(std::int64_t ns, std::int64_t first_sample, const std::int16_t* samples,
              std::size_t count) {
    auto& log = L();
    // Both limits are tested before either vector grows, so the counts in the render records
    // always add up to the samples kept.
    if (log.renders.size() == log.renders.capacity() ||
        log.samples.size() + count > log.samples.capacity()) {
        log.truncated = true;
        return;
    }
    log.renders.push_back({"render", ns, first_sample, static_cast<std::int64_t>(count)});
    log.samples.insert(log.samples.end(), samples, samples + count);
}

void Presented(std::int64_t ns, std::uint64_t draw_count) {
    L().events.push_back({"present", ns, static_cast<std::int64_t>(draw_count), 0});
}

namespace {

// The audio thread's other records, never reallocated there.
void AudioRecord(const Record& record) {
    auto& log = L();
    if (log.renders.size() == log.renders.capacity()) {
        log.truncated = true;
        return;
    }
    log.renders.push_back(record);
}

}  // namespace

void AudioThread(std::int64_t ns, int priority) { AudioRecord({"thread", ns, priority, 0}); }

void ClockChanged(std::int64_t ns, std::int64_t latency_samples, int moves, int underruns) {
    AudioRecord({"clock", ns, latency_samples, moves, underruns});
}

void Parked(std::int64_t ns, std::int64_t next_sample) {
    AudioRecord({"park", ns, next_sample, 0});
}

void Resumed(std::int64_t ns) { L().events.push_back({"resume", ns, 0, 0}); }

void Write() {
    if (!On()) return;
    const std::string path = std::getenv("VRANDOLK_TRACE");
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return;
    const auto& log = L();
    std::fprintf(file, "audio %d %d %" PRId64 " %d\n", log.rate_hz, log.buffer_frames,
                 log.latency_samples, log.truncated ? 1 : 0);
    // The events come first, then the audio records, so times can step back between the two
    // groups: a reader wanting one timeline sorts by the second column.
    for (const auto* records : {&log.events, &log.renders}) {
        for (const Record& r : *records) {
            std::fprintf(file, "%s %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", r.kind, r.ns,
                         r.a, r.b, r.c);
        }
    }
    std::fclose(file);
    // Headerless samples in the machine's byte order, split into buffers by the render records'
    // counts.
    WriteSamples(path + ".s16");
}

}  // namespace platform::sdl::trace
