// The files a song can be exported to, by the output's extension or by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exporter {

enum class Format { Wav, Flac, Ogg, Mp3, Midi, Rtttl, Play, Beep, Grub };
// Rendered audio, rather than notes or a text.
constexpr bool IsAudio(Format format) { return format <= Format::Mp3; }

// The format an output name asks for, by its extension (in any case); none for another one,
// and for a name that is only an extension.
std::optional<Format> FormatOfName(std::string_view name);
// The format of a name such as --type gives ("wav", "mid", in any case); none for another one.
std::optional<Format> FormatNamed(std::string_view type);
// "wav, flac, ogg, mp3, mid, ...", for messages.
std::string_view FormatList();
// "NAME: unknown format; the formats are LIST", for a name or a type that names none of
// `formats` (FormatList, or the importer's InputFormatList).
std::string UnknownFormat(std::string_view name, std::string_view formats);

// `name` ends in "." and `extension`, in any case, after something: a name that is only an
// extension has none. And whether two names are the same in any case.
bool HasExtension(std::string_view name, std::string_view extension);
bool IsNamed(std::string_view name, std::string_view type);

// Whether the format takes this many samples a second; MIDI has no samples and takes any.
bool TakesRate(Format format, int rate_hz);
// The rates an MP3 can have, for messages.
std::string_view Mp3Rates();

}  // namespace exporter
