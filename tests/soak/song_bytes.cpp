/*
 * Reads and writes song files as bytes for the model. SongLines splits the bytes, and SongTones
 * and LoadOf both build on it, the first for the tones a playback reads, the second for what a
 * load keeps; NumberOf turns their number lines into 16 bits. SongBytes goes the other way and
 * writes a whole song from its parts.
 */
#include "soak/song_bytes.h"

#include <algorithm>

namespace soak {

bool IsLetter(std::uint8_t code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}
bool IsLetterOrDigit(std::uint8_t code) { return IsLetter(code) || (code >= '0' && code <= '9'); }
bool IsNonBlank(const std::string& text) {
    return text.find_first_not_of(' ') != std::string::npos;
}
std::string Line(const std::string& text) { return text + "\r\n"; }

// "  70000" gives 4464, the low 16 bits, while "12 " gives 0, as the blank after the digits is no
// digit.
std::uint16_t NumberOf(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return 0;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Stops a long run of digits before value can overflow.
        if (value > 2147483647) return 0;
    }
    return static_cast<std::uint16_t>(value);
}

std::vector<std::string> SongLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\r', at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, std::min(end - at, kLineLimit)));
        // Without a CR this passes the end and stops the loop; a final CR LF adds no empty line.
        at = end + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

std::vector<std::uint16_t> SongTones(const std::string& bytes) {
    const std::vector<std::string> lines = SongLines(bytes);
    std::vector<std::uint16_t> tones;
    for (std::size_t i = kHeaderLines; i < lines.size(); ++i) tones.push_back(NumberOf(lines[i]));
    return tones;
}

LoadedSong LoadOf(const std::string& bytes) {
    LoadedSong loaded;
    std::vector<std::string> lines = SongLines(bytes);
    loaded.cut = lines.size() > kHeaderLines + kGraphTones;
    // A file of 570 lines keeps 563, 7 of header and 556 tones. A file shorter than the header
    // leaves the missing texts and delay unset.
    lines.resize(std::min(lines.size(), kHeaderLines + kGraphTones));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        loaded.working += Line(lines[i]);
        if (i < kSongTexts) loaded.texts[i] = lines[i];
        if (i == kHeaderLines - 1) loaded.delay_ms = NumberOf(lines[i]);
    }
    loaded.tones = lines.size() > kHeaderLines ? lines.size() - kHeaderLines : 0;
    return loaded;
}

std::string SongBytes(const std::array<std::string, kSongTexts>& texts, std::uint16_t delay_ms,
                      const std::vector<std::uint16_t>& tones) {
    std::string bytes;
    for (const std::string& text : texts) bytes += Line(IsNonBlank(text) ? text : "-");
    bytes += Line(std::to_string(delay_ms));
    for (const std::uint16_t hz : tones) bytes += Line(std::to_string(hz));
    return bytes;
}

}  // namespace soak
