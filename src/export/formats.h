// The files a song can be exported to, by the output's extension.
#pragma once

#include <optional>
#include <string_view>

namespace exporter {

enum class Format { Wav, Flac, Ogg, Mp3, Midi };

// The format an output name asks for, by its extension (in any case); none for another one.
std::optional<Format> FormatOfName(std::string_view name);
// "wav, flac, ogg, mp3, mid", for messages.
std::string_view FormatList();

}  // namespace exporter
