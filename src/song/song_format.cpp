#include "song/song_format.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "core/app_state.h"
#include "song/fields.h"

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kEndOfFile = 26;
constexpr int kBlank = 32;
constexpr int kHeaderLines = 7;
constexpr int kFirstToneLine = 8;
constexpr std::size_t kTokenLimit = 32;

// Values of a number's digits before its sign is applied.
constexpr std::uint64_t kLargestPositive = 2147483647;
constexpr std::uint64_t kLargestNegative = 2147483648;
constexpr std::uint64_t kLargestHex = 0xFFFFFFFF;

bool AtEndOrStop(int byte) { return byte < 0 || byte == kEndOfFile; }

// Where the line in `bytes` stops: at its CR or a character 26, or past the end when neither
// is there yet.
std::size_t LineStop(std::span<const std::uint8_t> bytes) {
    return static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(),
                     [](std::uint8_t b) { return b == kCarriageReturn || b == kEndOfFile; }) -
        bytes.begin());
}

// Up to and including the next CR and an LF directly after it; a character 26 is left alone.
// Whole blocks at a time, so that a line of gigabytes passes quickly.
void SkipRestOfLine(TextFileHandle& file) {
    for (auto bytes = BufferedBytes(file); !bytes.empty(); bytes = BufferedBytes(file)) {
        const std::size_t stop = LineStop(bytes);
        if (stop == bytes.size()) {
            SkipBytes(file, stop);
            continue;
        }
        if (bytes[stop] == kEndOfFile) {
            SkipBytes(file, stop);
            return;
        }
        SkipBytes(file, stop + 1);
        if (PeekByte(file) == kLineFeed) SkipByte(file);
        return;
    }
}

int DigitValue(char ch, bool hex) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (!hex) return -1;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// An optional sign, then decimal digits or "$" and hex digits, to the end of the text. The
// digits are summed in 64 bits and checked against the 32-bit range after each one, so nothing
// overflows; 0 when the text is no number.
std::uint16_t SignedNumberOf(std::string_view chars) {
    std::size_t at = 0;
    const bool negative = at < chars.size() && chars[at] == '-';
    if (at < chars.size() && (chars[at] == '+' || chars[at] == '-')) ++at;
    const bool hex = at < chars.size() && chars[at] == '$';
    if (hex) ++at;
    if (at == chars.size()) return 0;
    const std::uint64_t base = hex ? 16 : 10;
    const std::uint64_t limit = hex ? kLargestHex : negative ? kLargestNegative : kLargestPositive;
    std::uint64_t magnitude = 0;
    for (; at < chars.size(); ++at) {
        const int digit = DigitValue(chars[at], hex);
        if (digit < 0) return 0;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        if (magnitude > limit) return 0;
    }
    // Hex digits are a two's-complement 32-bit number; the sign negates it.
    std::int64_t value = hex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))
                             : static_cast<std::int64_t>(magnitude);
    if (negative) value = -value;
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value));
}

}  // namespace

void WriteSongLine(TextFileHandle& file, const Text& text) { WriteLine(file, text); }

void WriteSongHeader(TextFileHandle& file) {
    for (int n = 2; n <= kInfoFieldCount; ++n) {
        const Text& text = InfoField(n);
        WriteSongLine(file, IsNonBlank(text) ? text : Text("-"));
    }
    WriteSongLine(file, FormatNumber(app.PlaybackDelay));
}

void WriteToneLine(TextFileHandle& file, std::uint16_t hz) {
    WriteSongLine(file, FormatNumber(hz));
}

void ReadSongLine(TextFileHandle& file) {
    app.LineBuffer.Clear();
    for (auto bytes = BufferedBytes(file); !bytes.empty() && !app.LineBuffer.full();
         bytes = BufferedBytes(file)) {
        const std::size_t room = Text::kCapacity - app.LineBuffer.size();
        const std::size_t stop = LineStop(bytes.first(std::min(bytes.size(), room)));
        for (const std::uint8_t byte : bytes.first(stop)) {
            app.LineBuffer.Append(static_cast<char>(byte));
        }
        SkipBytes(file, stop);
        if (stop < bytes.size() && stop < room) break;  // the line's end is next
    }
    SkipRestOfLine(file);
}

bool AtSongEnd(TextFileHandle& file) { return AtEndOrStop(PeekByte(file)); }

void ReadSongToLoad(TextFileHandle& song, void (*take_line)(bool tone)) {
    int tones = 0;
    for (int line = 1; !AtSongEnd(song) && tones < kLoadToneLimit; ++line) {
        ReadSongLine(song);
        const bool tone = ApplySongLine(line, app.LineBuffer);
        take_line(tone);
        tones += tone ? 1 : 0;
    }
}

bool ApplySongLine(int line_number, const Text& text) {
    if (line_number >= kFirstToneLine) {
        app.CurrentFrequency = ParseNumber(text);
        return true;
    }
    if (line_number == kHeaderLines) {
        app.PlaybackDelay = ParseNumber(text);
    } else if (line_number >= 1) {
        InfoField(line_number + 1) = text;
    }
    return false;
}

void SkipSongHeader(TextFileHandle& file) {
    for (int line = 1; line <= kHeaderLines; ++line) ReadSongLine(file);
}

// A word longer than 32 characters is cut: its first 32 are the token and the rest of the
// line, the word's tail included, is skipped.
std::uint16_t ReadTone(TextFileHandle& file) {
    for (auto bytes = BufferedBytes(file); !bytes.empty(); bytes = BufferedBytes(file)) {
        const auto word = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) {
            return b > kBlank || b == kEndOfFile;
        });
        SkipBytes(file, static_cast<std::size_t>(word - bytes.begin()));
        if (word != bytes.end()) break;
    }
    int byte = PeekByte(file);
    if (AtEndOrStop(byte)) return 0;
    char token[kTokenLimit];
    std::size_t length = 0;
    for (; length < kTokenLimit && byte > kBlank; byte = PeekByte(file)) {
        token[length++] = static_cast<char>(byte);
        SkipByte(file);
    }
    SkipRestOfLine(file);
    return SignedNumberOf(std::string_view(token, length));
}

std::uint16_t ParseNumber(const Text& text) {
    std::string_view chars = text.view();
    while (!chars.empty() && chars.front() == ' ') chars.remove_prefix(1);
    return SignedNumberOf(chars);
}
