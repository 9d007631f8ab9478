// Melodies of any bytes through the importer: the first byte picks the format (MIDI, ringtone,
// PLAY string) and the options, the rest is the input. Whatever it is, the import ends, and a
// song it gives is one a load takes whole: at most 556 tones, each one the speaker sounds or a
// rest, texts that stay on their lines, and a file that reads back as that song.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "export/broken_input.h"
#include "export/import.h"
#include "platform/hardware.h"
#include "song/song_format.h"

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "import fuzzer: %s\n", what);
        __builtin_trap();
    }
}

// The formats that go in, as the table has them.
std::vector<const exporter::Format*> Importers() {
    std::vector<const exporter::Format*> formats;
    for (const exporter::Format& format : exporter::Formats()) {
        if (exporter::Goes(format, exporter::Way::In)) formats.push_back(&format);
    }
    return formats;
}

// Where an input broke lies within it: a byte of it or its end, a line and column of it or the
// column after its last.
bool WithinInput(std::string_view bytes, const std::string& place) {
    std::size_t byte = 0;
    std::size_t line = 0;
    std::size_t column = 0;
    if (std::sscanf(place.c_str(), "byte %zu", &byte) == 1) return byte <= bytes.size();
    if (std::sscanf(place.c_str(), "line %zu, column %zu", &line, &column) != 2) return false;
    const std::size_t lines =
        1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const std::size_t last_line_start = bytes.rfind('\n') + 1;  // 0 where there is one line
    return line >= 1 && column >= 1 &&
           (line < lines || (line == lines && column <= 1 + bytes.size() - last_line_start));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const std::vector<const exporter::Format*> importers = Importers();
    const exporter::Format& format = *importers[pick % importers.size()];
    exporter::ImportOptions options;
    if ((pick & 0x04) != 0) options.delay_ms = static_cast<std::uint16_t>(1 + (pick >> 3) * 7);
    if ((pick & 0x08) != 0) options.track = 1 + ((pick >> 4) & 3);
    options.revised_default_octave = (pick & 0x40) != 0;
    const auto imported = exporter::ImportSong(bytes, format, options);
    if (!imported) {
        const Failure& failure = imported.failure();
        Check(failure.place.empty() || WithinInput(bytes, failure.place),
              "a broken input broke past its end");
        Check(!failure.message.empty(), "no words for a broken input");
        return 0;
    }
    const song::Song& song = imported->song;
    Check(song.tones.size() <= song::kLoadToneLimit, "more tones than a load takes");
    Check(imported->steps >= song.tones.size(), "more tones than steps");
    for (const std::uint16_t tone : song.tones) {
        Check(tone > platform::kSpeakerSilentMaxHz, "a tone the speaker leaves as it was");
    }
    for (const Text& text : song.info) {
        for (const char ch : text.view()) {
            Check(ch != '\r' && ch != '\n' && ch != 26, "a text that ends its line");
        }
    }
    song::Song read = song::DecodeSong(song::EncodeSong(song));
    for (std::size_t i = 0; i < read.info.size(); ++i) {
        if (!song::IsNonBlank(song.info[i])) read.info[i] = song.info[i];  // written as "-"
    }
    Check(read == song, "the song file does not read back as the song");
    return 0;
}
