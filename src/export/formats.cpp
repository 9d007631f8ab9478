#include "export/formats.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace exporter {
namespace {

struct Extension {
    std::string_view name;
    Format format;
};
constexpr std::array<Extension, 9> kExtensions{{{"wav", Format::Wav},
                                                {"flac", Format::Flac},
                                                {"ogg", Format::Ogg},
                                                {"mp3", Format::Mp3},
                                                {"mid", Format::Midi},
                                                {"rtttl", Format::Rtttl},
                                                {"play", Format::Play},
                                                {"beep", Format::Beep},
                                                {"grub", Format::Grub}}};

// What MPEG-1, 2 and 2.5 layer III can hold.
constexpr std::array<int, 9> kMp3RatesHz{8000,  11025, 12000, 16000, 22050,
                                         24000, 32000, 44100, 48000};

bool SameInAnyCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool HasExtension(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() + 1 && name[name.size() - extension.size() - 1] == '.' &&
           IsNamed(name.substr(name.size() - extension.size()), extension);
}

bool IsNamed(std::string_view name, std::string_view type) {
    return name.size() == type.size() &&
           std::equal(name.begin(), name.end(), type.begin(), SameInAnyCase);
}

std::optional<Format> FormatOfName(std::string_view name) {
    for (const Extension& extension : kExtensions) {
        if (HasExtension(name, extension.name)) return extension.format;
    }
    return std::nullopt;
}

std::optional<Format> FormatNamed(std::string_view type) {
    for (const Extension& extension : kExtensions) {
        if (IsNamed(type, extension.name)) return extension.format;
    }
    return std::nullopt;
}

std::string_view FormatList() { return "wav, flac, ogg, mp3, mid, rtttl, play, beep, grub"; }

std::string UnknownFormat(std::string_view name, std::string_view formats) {
    return std::string(name) + ": unknown format; the formats are " + std::string(formats);
}

bool TakesRate(Format format, int rate_hz) {
    if (format != Format::Mp3) return true;
    return std::find(kMp3RatesHz.begin(), kMp3RatesHz.end(), rate_hz) != kMp3RatesHz.end();
}

std::string_view Mp3Rates() {
    return "8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000";
}

}  // namespace exporter
