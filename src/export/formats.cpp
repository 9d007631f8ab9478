#include "export/formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace exporter {
namespace {

struct Extension {
    std::string_view name;
    Format format;
};
constexpr std::array<Extension, 5> kExtensions{{{".wav", Format::Wav},
                                                {".flac", Format::Flac},
                                                {".ogg", Format::Ogg},
                                                {".mp3", Format::Mp3},
                                                {".mid", Format::Midi}}};

}  // namespace

std::optional<Format> FormatOfName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const Extension& extension : kExtensions) {
        if (lower.ends_with(extension.name) && lower.size() > extension.name.size()) {
            return extension.format;
        }
    }
    return std::nullopt;
}

std::string_view FormatList() { return "wav, flac, ogg, mp3, mid"; }

}  // namespace exporter
