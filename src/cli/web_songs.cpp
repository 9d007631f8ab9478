// The page's songs in other formats: an upload of a melody made into a song file, and a song
// file made into a download, by the formats the command line's importer and exporter use, with
// their warnings as they say them. The page hands the bytes over and frees every result.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "export/broken_input.h"
#include "export/formats.h"
#include "export/import.h"
#include "export/wav_file.h"
#include "song/song_format.h"

// A conversion's result, which the page reads with the functions below and then frees.
struct PageFile {
    std::string bytes;
    std::string message;  // lines, without the last one's line feed
    bool made = false;
};

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
// What a tab's memory holds of a WAV: the program's copy, the page's and the download's.
constexpr std::int64_t kLargestPageWavBytes = 256 * kMiB;
// More than any melody file holds, as for the command line's import.
constexpr std::size_t kLargestUploadBytes = std::size_t{64} << 20;

void AddLine(PageFile& file, const std::string& line) {
    if (!file.message.empty()) file.message += '\n';
    file.message += line;
}

// Whether the tab can hold the file: the only audio the page makes is a WAV, at the command
// line's rate, so that both give the same samples.
bool Holds(PageFile& file, const exporter::Format& format, const std::string& name,
           const song::Song& song) {
    if (!format.audio) return true;
    const std::int64_t bytes = exporter::WavFileBytes(song, exporter::kDefaultRateHz);
    if (bytes <= kLargestPageWavBytes) return true;
    AddLine(file, name + ": its " + std::to_string((bytes + kMiB / 2) / kMiB) +
                      " MiB are more than a browser tab holds (" +
                      std::to_string(kLargestPageWavBytes / kMiB) +
                      " MiB); vrandolk export makes it");
    return false;
}

// The song in `format`, as the exporter writes it; none, with why, for what the page cannot
// make (the formats only libsndfile writes).
std::optional<std::string> ExportOf(PageFile& file, const exporter::Format& format,
                                    const std::string& name, const song::Song& song) {
    if (format.write == nullptr) {
        AddLine(file, name + ": the page does not make this format; vrandolk export does");
        return std::nullopt;
    }
    if (!Holds(file, format, name, song)) return std::nullopt;
    exporter::MadeFile made = format.write(song, name);
    for (const std::string& warning : made.warnings) AddLine(file, warning);
    return std::move(made.bytes);
}

}  // namespace

extern "C" {

// The upload `name`, of the format its extension names, made into a song file with the
// importer's defaults; no file, and where it broke, for an input that is not its format.
EMSCRIPTEN_KEEPALIVE PageFile* vrandolk_import_song(const char* name, const char* bytes,
                                                    std::size_t size) {
    auto* file = new PageFile;
    const std::string upload(name);
    const exporter::Format* format = exporter::FormatOfName(upload, exporter::Way::In);
    if (format == nullptr) {
        AddLine(*file, exporter::UnknownFormat(upload, exporter::Way::In));
        return file;
    }
    if (size > kLargestUploadBytes) {
        AddLine(*file, upload + ": too large for a melody");
        return file;
    }
    const std::string_view input(bytes, size);
    const Result<exporter::Imported> imported =
        exporter::ImportSong(input, *format, exporter::ImportOptions{});
    if (!imported) {
        AddLine(*file, upload + ": " + exporter::WhereAndWhy(imported.failure()));
        return file;
    }
    for (const std::string& warning : exporter::ImportWarnings(*imported, upload)) {
        AddLine(*file, warning);
    }
    file->bytes = song::EncodeSong(imported->song);
    file->made = true;
    return file;
}

// The song file's bytes as the download `name` in `format` ("wav", "mid", ...), as the
// exporter would write it.
EMSCRIPTEN_KEEPALIVE PageFile* vrandolk_export_song(const char* format_name, const char* name,
                                                    const char* bytes, std::size_t size) {
    auto* file = new PageFile;
    const std::string output(name);
    const exporter::Format* format = exporter::FormatNamed(format_name, exporter::Way::Out);
    if (format == nullptr) {
        AddLine(*file, exporter::UnknownFormat(output, exporter::Way::Out));
        return file;
    }
    std::optional<std::string> made =
        ExportOf(*file, *format, output, song::DecodeSong(std::string_view(bytes, size)));
    if (made) {
        file->bytes = std::move(*made);  // a WAV may be large: never copied
        file->made = true;
    }
    return file;
}

EMSCRIPTEN_KEEPALIVE int vrandolk_page_file_made(const PageFile* file) { return file->made; }
EMSCRIPTEN_KEEPALIVE const char* vrandolk_page_file_bytes(const PageFile* file) {
    return file->bytes.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t vrandolk_page_file_size(const PageFile* file) {
    return file->bytes.size();
}
EMSCRIPTEN_KEEPALIVE const char* vrandolk_page_file_message(const PageFile* file) {
    return file->message.c_str();
}
EMSCRIPTEN_KEEPALIVE void vrandolk_page_file_free(PageFile* file) { delete file; }

}  // extern "C"
