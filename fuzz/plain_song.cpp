#include "plain_song.h"

#include <algorithm>
#include <charconv>

namespace plain {
namespace {

constexpr std::size_t kWordLimit = 32;

bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= ' '; }

}  // namespace

std::size_t Reader::LineStop() const {
    std::size_t stop = at_;
    while (stop < bytes_.size() && bytes_[stop] != '\r' && bytes_[stop] != kEndOfFile) ++stop;
    return stop;
}

void Reader::PassLineEnd(std::size_t stop) {
    at_ = stop;
    if (at_ < bytes_.size() && bytes_[at_] == '\r' && ++at_ < bytes_.size() &&
        bytes_[at_] == '\n') {
        ++at_;
    }
}

std::string Reader::Line() {
    const std::size_t stop = LineStop();
    std::string line(bytes_.substr(at_, std::min(stop - at_, kLineLimit)));
    PassLineEnd(stop);
    return line;
}

std::string_view Reader::Word() {
    while (!AtEnd() && IsBlank(bytes_[at_])) ++at_;
    if (AtEnd()) return {};
    const std::size_t start = at_;
    while (at_ < bytes_.size() && at_ - start < kWordLimit && !IsBlank(bytes_[at_])) ++at_;
    const std::string_view word = bytes_.substr(start, at_ - start);
    PassLineEnd(LineStop());
    return word;
}

std::uint16_t Number(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const bool hex = !text.empty() && text[0] == '$';
    if (hex) text.remove_prefix(1);
    // from_chars takes no sign of its own here, so "+-1" and "$-1" stay no numbers.
    if (text.empty() || text[0] == '-' || text[0] == '+') return 0;
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    std::int64_t value = static_cast<std::int64_t>(magnitude);
    if (hex) {
        if (magnitude > 0xFFFFFFFFu) return 0;
        if (magnitude >= 0x80000000u) value -= std::int64_t{1} << 32;
    } else if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
        return 0;
    }
    return static_cast<std::uint16_t>(negative ? -value : value);
}

std::uint16_t NumberAfterBlanks(std::string_view text) {
    while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    return Number(text);
}

Load ReadLoad(std::string_view song) {
    Load load;
    Reader in(song);
    while (!in.AtEnd() && load.tones < kToneLimit) {
        load.lines.push_back(in.Line());
        load.working += load.lines.back();
        load.working += "\r\n";
        if (load.lines.size() > kHeaderLines) ++load.tones;
    }
    return load;
}

std::vector<std::uint16_t> ReadPlayback(std::string_view working) {
    Reader in(working);
    for (std::size_t line = 0; line < kHeaderLines; ++line) in.Line();
    std::vector<std::uint16_t> steps;
    do {
        steps.push_back(Number(in.Word()));
    } while (!in.AtEnd());
    return steps;
}

}  // namespace plain
