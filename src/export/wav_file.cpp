#include "export/wav_file.h"

#include <array>
#include <bit>
#include <string_view>

#include "core/cp437.h"
#include "export/render.h"

namespace exporter {
namespace {

constexpr int kBytesPerSample = 2;  // 16-bit, mono
constexpr int kBitsPerSample = 16;
constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint32_t kFmtBytes = 16;
constexpr std::int64_t kChunkHeadBytes = 8;  // its name and its size
constexpr std::int64_t kFormTypeBytes = 4;   // "WAVE", "INFO"

constexpr std::array<std::string_view, song::kInfoTexts> kInfoTags{"IART", "INAM", "ICRD",
                                                                   "ICOP", "IGNR", "ICMT"};

void PutU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void PutChunkHead(std::string& out, std::string_view name, std::int64_t bytes) {
    out.append(name);
    PutU32(out, static_cast<std::uint32_t>(bytes));
}

// The LIST chunk of the texts, or nothing when all are blank. Each text ends with a NUL and is
// padded with another to an even size, the pad counted in its size, as libsndfile writes it.
std::string InfoChunk(const song::Song& song) {
    std::string tags;
    for (std::size_t i = 0; i < kInfoTags.size(); ++i) {
        const std::string_view text = song.info[i].view();
        // Blank as the exporter's libsndfile tags count it.
        if (text.find_first_not_of(" -") == std::string_view::npos) continue;
        const std::string utf8 = Cp437ToUtf8(text);
        const std::size_t bytes = (utf8.size() + 2) & ~std::size_t{1};
        PutChunkHead(tags, kInfoTags[i], static_cast<std::int64_t>(bytes));
        tags.append(utf8);
        tags.append(bytes - utf8.size(), '\0');
    }
    if (tags.empty()) return {};
    std::string chunk;
    PutChunkHead(chunk, "LIST", kFormTypeBytes + static_cast<std::int64_t>(tags.size()));
    chunk.append("INFO");
    return chunk + tags;
}

std::int64_t DataBytes(const song::SongSteps& steps, int rate_hz) {
    return kBytesPerSample * SongSamples(steps, rate_hz);
}

std::int64_t FileBytes(std::int64_t info_bytes, std::int64_t data_bytes) {
    return kChunkHeadBytes + kFormTypeBytes + kChunkHeadBytes + kFmtBytes + info_bytes +
           kChunkHeadBytes + data_bytes;
}

void AppendSamples(std::string& out, const std::int16_t* samples, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(samples), count * kBytesPerSample);
    } else {
        for (std::size_t i = 0; i < count; ++i) PutU16(out, static_cast<std::uint16_t>(samples[i]));
    }
}

}  // namespace

std::int64_t WavFileBytes(const song::Song& song, int rate_hz) {
    const auto info_bytes = static_cast<std::int64_t>(InfoChunk(song).size());
    return FileBytes(info_bytes, DataBytes(song::PlaybackSteps(song), rate_hz));
}

std::string WavFileOf(const song::Song& song, int rate_hz) {
    const song::SongSteps steps = song::PlaybackSteps(song);
    const std::string info = InfoChunk(song);
    const std::int64_t data_bytes = DataBytes(steps, rate_hz);
    const std::int64_t file_bytes = FileBytes(static_cast<std::int64_t>(info.size()), data_bytes);
    if (file_bytes > kLargestWavFileBytes) return {};

    std::string file;
    file.reserve(static_cast<std::size_t>(file_bytes));  // written once, never moved
    PutChunkHead(file, "RIFF", file_bytes - kChunkHeadBytes);
    file.append("WAVE");
    PutChunkHead(file, "fmt ", kFmtBytes);
    PutU16(file, kPcmFormat);
    PutU16(file, kChannels);
    PutU32(file, static_cast<std::uint32_t>(rate_hz));
    PutU32(file, static_cast<std::uint32_t>(rate_hz * kBytesPerSample));
    PutU16(file, kBytesPerSample);
    PutU16(file, kBitsPerSample);
    file.append(info);
    PutChunkHead(file, "data", data_bytes);
    RenderSong(steps, rate_hz, [&](const std::int16_t* samples, std::size_t count) {
        AppendSamples(file, samples, count);
        return true;
    });
    return file;
}

}  // namespace exporter
