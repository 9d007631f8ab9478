// The formats songs go out to and come in from, in one table: each format's names, its reader
// or writer, its line in the help and what it keeps of a song. The lookups of --type and of a
// file's extension, the lists that messages, the help and the page's menus show, all come from
// it, so that a format is a row of it and its codec (src/export/README.md).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "export/melody.h"
#include "song/song.h"

namespace exporter {

struct ImportOptions;  // import.h

// The samples a second of audio rendered unless told otherwise: the command line's, the page's.
inline constexpr int kDefaultRateHz = 48000;

// A file made whole in memory, and what the writing changed, each a line naming the file.
struct MadeFile {
    std::string bytes;
    std::vector<std::string> warnings;
};

// A format goes in where it has a reader, and out where it is audio or has a writer.
struct Format {
    // What --type takes and the lists name; also the first of the extensions, which name its
    // files in any case.
    std::string_view name{};
    std::vector<std::string_view> extensions{};
    std::string_view label{};  // as the page's menu and the messages name it: "MIDI"
    bool audio = false;        // the synthesizer's sound, rather than notes or a text
    // The melody of an input; null where the format does not go in.
    Result<Melody> (*read)(std::string_view bytes, const ImportOptions& options) = nullptr;
    // What an input holds to pick from, a line each: the tunes of a collection, the tracks and
    // channels of a MIDI file, the parts of a score; null where an input is one melody.
    Result<std::vector<std::string>> (*list)(std::string_view bytes) = nullptr;
    // The whole file in memory, `name` the file's, for the warnings; null for audio that only
    // libsndfile writes (audio_file.h), as the command line writes every audio format.
    MadeFile (*write)(const song::Song& song, const std::string& name) = nullptr;
    std::vector<int> rates_hz{};  // the samples a second it can hold; empty for any
    std::string_view help{};      // its line in `vrandolk --help`
    std::string_view keeps{};     // what it keeps of a song, and what it loses
};

// Every format, in the order the lists give them.
const std::vector<Format>& Formats();

enum class Way { In, Out };
bool Goes(const Format& format, Way way);

// The format going `way` that `type` names (any of its extensions, in any case); null for none.
const Format* FormatNamed(std::string_view type, Way way);
// The format going `way` of a file's name, by its extension in any case; null for another one,
// and for a name that is only an extension.
const Format* FormatOfName(std::string_view name, Way way);

// The names of the formats going `way`, each after `prefix`, between them `separator` and
// before the last `last`: NamesOf(Way::Out, ".", " ", " or ") is ".wav .flac ... or .grub".
std::string NamesOf(Way way, std::string_view prefix, std::string_view separator,
                    std::string_view last);
// "NAME: unknown format; the formats are wav, flac, ...", of the formats going `way`, for a
// name or a type that names none of them.
std::string UnknownFormat(std::string_view name, Way way);

// Whether the format holds this many samples a second; one that has no samples holds any.
bool TakesRate(const Format& format, int rate_hz);
// The rates it holds, "8000, 11025, ... `last` 48000".
std::string RatesOf(const Format& format, std::string_view last);

}  // namespace exporter
