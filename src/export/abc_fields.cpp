#include "export/abc_fields.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "export/broken_input.h"

namespace exporter::abc {
namespace {

constexpr double kMostMicrotone = 2.0;  // semitones, as far as a MIDI bend reaches
constexpr std::string_view kTempoExpected = "a tempo such as 1/4=120";

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; }
char Lower(char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }

// The letter's index, C to B, of a note letter in either case; none for another character.
std::optional<int> LetterIndex(char ch) {
    static constexpr std::string_view kLetters = "cdefgab";
    const std::size_t index = kLetters.find(Lower(ch));
    if (ch == '\0' || index == std::string_view::npos) return std::nullopt;
    return static_cast<int>(index);
}

// A whole number of at most kMostNumber at `at`, above 0 where `positive`.
Result<long> ReadNumber(const Value& value, std::size_t& at, std::string_view expected,
                        bool positive = true) {
    const std::size_t start = at;
    const auto number = ReadDigits(value.text.substr(0, value.end), at);
    if (!number || *number > kMostNumber || (positive && *number == 0)) {
        return value.Fail(start, expected);
    }
    return *number;
}

// n/m, n, or /m (1/m), each part a number above 0.
Result<double> ReadFraction(const Value& value, std::size_t& at, std::string_view expected) {
    const bool whole = IsDigit(value.At(at));
    long numerator = 1;
    if (whole) {
        const auto read = ReadNumber(value, at, expected);
        if (!read) return read.failure();
        numerator = *read;
    }
    long denominator = 1;
    if (value.At(at) == '/') {
        ++at;
        const auto read = ReadNumber(value, at, expected);
        if (!read) return read.failure();
        denominator = *read;
    } else if (!whole) {
        return value.Fail(at, expected);
    }
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// The word of letters at `at`, in lower case, moving past it.
std::string ReadWord(const Value& value, std::size_t& at) {
    std::string word;
    while (IsLetter(value.At(at))) word += Lower(value.text[at++]);
    return word;
}

// The fifths a mode lies from its major key (dorian is two below), by its word's first three
// letters, or "m" alone for minor.
std::optional<int> ModeFifths(const std::string& word) {
    static constexpr std::string_view kModes = "maj ion min aeo mix dor phr lyd loc";
    static constexpr std::array<int, 9> kFifths{0, 0, -3, -3, -1, -2, -4, 1, -5};
    if (word == "m") return -3;
    const std::size_t at =
        word.size() < 3 ? std::string_view::npos : kModes.find(word.substr(0, 3));
    if (at == std::string_view::npos || at % 4 != 0) return std::nullopt;
    return kFifths[at / 4];
}

// The signature of a key `fifths` sharp (or flat, below 0) of C: sharps in the order F C G D A
// E B, flats in the reverse; past seven, doubled.
Key SignatureOf(int fifths) {
    static constexpr std::array<int, 7> kSharps{3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
    Key key{};
    for (int i = 0; i < std::abs(fifths); ++i) {
        const auto at = static_cast<std::size_t>(i % 7);
        if (fifths > 0) {
            key[static_cast<std::size_t>(kSharps[at])] += 1;
        } else {
            key[static_cast<std::size_t>(kSharps[6 - at])] -= 1;
        }
    }
    return key;
}

// A word that stands in K: for a clef, or for the start of a setting (clef=bass).
bool IsClefWord(const std::string& word, char after) {
    static constexpr std::array<std::string_view, 11> kClefs{
        "treble", "bass",         "alto", "tenor", "baritone", "soprano",
        "mezzo",  "mezzosoprano", "perc", "tab",   "exp"};
    return after == '=' || std::find(kClefs.begin(), kClefs.end(), word) != kClefs.end();
}

// The tonic and mode at `at`: none where a clef stands there instead.
Result<std::optional<Key>> ReadTonic(const Value& value, std::size_t& at) {
    static constexpr std::array<int, 7> kLetterFifths{0, 2, 4, -1, 1, 3, 5};  // C D E F G A B
    const std::size_t start = at;
    if (value.At(at) == 'H' && Lower(value.At(at + 1)) == 'p' && !IsLetter(value.At(at + 2))) {
        at += 2;
        return std::optional<Key>{SignatureOf(2)};  // the pipes' scale: F and C sharp
    }
    std::size_t word_end = at;
    const std::string word = ReadWord(value, word_end);
    if (word == "none") {
        at = word_end;
        return std::optional<Key>{Key{}};
    }
    if (IsClefWord(word, value.At(word_end))) return std::optional<Key>{};
    const auto letter = LetterIndex(value.At(at));
    if (!letter) return value.Fail(start, "a key: a note A to G, HP or none");
    int fifths = kLetterFifths[static_cast<std::size_t>(*letter)];
    ++at;
    if (value.At(at) == '#' || value.At(at) == 'b') fifths += value.text[at++] == '#' ? 7 : -7;
    std::size_t mode_at = value.SkipSpaces(at);
    const bool joined = mode_at == at;
    const std::string mode = ReadWord(value, mode_at);
    if (const auto mode_fifths = ModeFifths(mode)) {
        fifths += *mode_fifths;
        at = mode_at;
    } else if (joined && !mode.empty()) {
        return value.Fail(at, "a mode: maj, m, dor, phr, lyd, mix, aeo, loc or ion");
    }
    return std::optional<Key>{SignatureOf(fifths)};
}

}  // namespace

std::optional<long> ReadDigits(std::string_view text, std::size_t& at) {
    if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
    long number = 0;
    while (at < text.size() && IsDigit(text[at])) {
        number = std::min(number * 10 + (text[at++] - '0'), kMostNumber + 1);
    }
    return number;
}

std::size_t Value::SkipSpaces(std::size_t at) const {
    while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at;
}

Failure Value::Fail(std::size_t at, std::string_view expected) const {
    return BrokenInText(text, std::min(at, end), expected);
}

std::size_t CommentAt(std::string_view text, std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; ++at) {
        if (text[at] == '%' && (at == begin || text[at - 1] != '\\')) return at;
    }
    return end;
}

std::string TextOf(const Value& value) {
    const std::size_t begin = value.SkipSpaces(value.begin);
    std::size_t end = value.end;
    while (end > begin && (value.text[end - 1] == ' ' || value.text[end - 1] == '\t')) --end;
    std::string text;
    for (std::size_t at = begin; at < end; ++at) {
        if (value.text[at] == '\\' && at + 1 < end && value.text[at + 1] == '%') continue;
        text += value.text[at];
    }
    return text;
}

Result<std::optional<double>> ReadAccidental(const Value& value, std::size_t& at) {
    const char sign = value.At(at);
    if (sign == '=') {
        ++at;
        return std::optional<double>{0.0};
    }
    if (sign != '^' && sign != '_') return std::optional<double>{};
    const double direction = sign == '^' ? 1.0 : -1.0;
    ++at;
    if (value.At(at) == sign) {
        ++at;
        return std::optional<double>{2 * direction};
    }
    if (!IsDigit(value.At(at)) && value.At(at) != '/') return std::optional<double>{direction};
    const std::size_t start = at;
    long numerator = 1;
    long denominator = 1;
    constexpr std::string_view kExpected = "a microtone of at most 2 semitones, such as ^/ or _3/4";
    if (IsDigit(value.At(at))) {
        const auto read = ReadNumber(value, at, kExpected);
        if (!read) return read.failure();
        numerator = *read;
    }
    if (value.At(at) == '/') {
        denominator = 2;
        if (IsDigit(value.At(++at))) {
            const auto read = ReadNumber(value, at, kExpected);
            if (!read) return read.failure();
            denominator = *read;
        }
    }
    const double semitones = static_cast<double>(numerator) / static_cast<double>(denominator);
    if (semitones > kMostMicrotone) return value.Fail(start, kExpected);
    return std::optional<double>{direction * semitones};
}

Result<Meter> ReadMeter(const Value& value) {
    constexpr std::string_view kExpected = "a meter: C, C|, none or a fraction such as 6/8";
    std::size_t at = value.SkipSpaces(value.begin);
    std::size_t word_end = at;
    const std::string word = ReadWord(value, word_end);
    if (word.empty() && at == value.end) return Meter{};
    if (word == "none") return Meter{};
    if (word == "c") return Meter{1.0, false, false};  // C is 4/4, C| 2/2: a whole a bar
    const bool bracketed = value.At(at) == '(';
    if (bracketed) ++at;
    long numerator = 0;
    for (;;) {
        const auto term = ReadNumber(value, at, kExpected);
        if (!term) return term.failure();
        numerator += *term;
        if (value.At(at) != '+') break;
        ++at;
    }
    if (bracketed && value.At(at++) != ')') return value.Fail(at - 1, "')' after the sum of beats");
    if (value.At(at) != '/') return value.Fail(at, kExpected);
    ++at;
    const auto denominator = ReadNumber(value, at, kExpected);
    if (!denominator) return denominator.failure();
    const double bar = static_cast<double>(numerator) / static_cast<double>(*denominator);
    return Meter{bar, false, numerator % 3 == 0 && numerator > 3};
}

double DefaultUnit(const Meter& meter) {
    return !meter.free && meter.bar < 0.75 ? 1.0 / 16 : 1.0 / 8;
}

Result<double> ReadUnit(const Value& value) {
    std::size_t at = value.SkipSpaces(value.begin);
    const auto unit = ReadFraction(value, at, "a unit length such as 1/8");
    if (!unit) return unit;
    if ((at = value.SkipSpaces(at)) != value.end) {
        return value.Fail(at, "the line's end after the length");
    }
    return unit;
}

Result<std::optional<TempoMark>> ReadTempo(const Value& value) {
    // Words in quotes stand anywhere and change nothing.
    const auto skip = [&](std::size_t at) -> Result<std::size_t> {
        while ((at = value.SkipSpaces(at)) < value.end && value.text[at] == '"') {
            const std::size_t close = value.text.substr(0, value.end).find('"', at + 1);
            if (close == std::string_view::npos) return value.Fail(at, "a '\"' to close the words");
            at = close + 1;
        }
        return at;
    };
    auto at = skip(value.begin);
    if (!at) return at.failure();
    if (*at == value.end) return std::optional<TempoMark>{};
    TempoMark mark;
    if (value.text.substr(*at, value.end - *at).find('=') != std::string_view::npos) {
        if (Lower(value.At(*at)) == 'c') {
            mark.in_units = true;
            mark.beat = 1;
            if (IsDigit(value.At(++*at))) {
                const auto units = ReadNumber(value, *at, kTempoExpected);
                if (!units) return units.failure();
                mark.beat = static_cast<double>(*units);
            }
        } else {
            if (value.At(*at) == '=') return value.Fail(*at, kTempoExpected);
            mark.beat = 0;
            while (value.At(*at) != '=') {
                const auto part = ReadFraction(value, *at, kTempoExpected);
                if (!part) return part.failure();
                mark.beat += *part;
                if (!(at = skip(*at))) return at.failure();
            }
        }
        if (!(at = skip(*at))) return at.failure();
        if (value.At(*at) != '=') return value.Fail(*at, kTempoExpected);
        if (!(at = skip(*at + 1))) return at.failure();
    }
    const auto per_minute = ReadNumber(value, *at, kTempoExpected);
    if (!per_minute) return per_minute.failure();
    mark.per_minute = static_cast<double>(*per_minute);
    if (!(at = skip(*at))) return at.failure();
    if (*at != value.end) return value.Fail(*at, "the line's end after the tempo");
    return std::optional<TempoMark>{mark};
}

Result<Key> ReadKey(const Value& value, const Key& current) {
    std::size_t at = value.SkipSpaces(value.begin);
    Key key = current;
    if (at < value.end) {
        const auto tonic = ReadTonic(value, at);
        if (!tonic) return tonic.failure();
        if (*tonic) key = **tonic;
    } else {
        key = Key{};
    }
    // What follows: `exp`, accidentals, and words of clefs and transpositions, left alone.
    std::vector<std::pair<std::size_t, double>> accidentals;
    while ((at = value.SkipSpaces(at)) < value.end) {
        const auto accidental = ReadAccidental(value, at);
        if (!accidental) return accidental.failure();
        if (*accidental) {
            const auto letter = LetterIndex(value.At(at));
            if (!letter) return value.Fail(at, "a note letter after the accidental");
            accidentals.emplace_back(static_cast<std::size_t>(*letter), **accidental);
            ++at;
            continue;
        }
        std::size_t word_end = at;
        if (ReadWord(value, word_end) == "exp") key = Key{};
        while (at < value.end && value.text[at] != ' ' && value.text[at] != '\t') ++at;
    }
    for (const auto& [letter, semitones] : accidentals) key[letter] = semitones;
    return key;
}

namespace {

// The parts from `at` to the ')' or the end that closes them.
Result<std::string> ReadParts(const Value& value, std::size_t& at, int depth) {
    constexpr std::string_view kExpected = "a part order such as A2B or (AB)3";
    std::string parts;
    while (at < value.end && value.text[at] != ')') {
        const char ch = value.text[at];
        std::string group;
        if (ch == '.' || ch == ' ' || ch == '\t') {
            ++at;
            continue;
        }
        if (ch >= 'A' && ch <= 'Z') {
            group = std::string(1, ch);
            ++at;
        } else if (ch == '(' && depth < 8) {
            const std::size_t open = at++;
            auto inner = ReadParts(value, at, depth + 1);
            if (!inner) return inner;
            if (value.At(at) != ')') return value.Fail(open, "a ')' to close the group of parts");
            ++at;
            group = std::move(*inner);
        } else {
            return value.Fail(at, kExpected);
        }
        const std::size_t count_at = at;
        const long count = ReadDigits(value.text.substr(0, value.end), at).value_or(1);
        if (count > static_cast<long>(kMostParts) ||
            parts.size() + group.size() * static_cast<std::size_t>(count) > kMostParts) {
            return value.Fail(count_at, "at most " + std::to_string(kMostParts) + " parts");
        }
        for (long i = 0; i < count; ++i) parts += group;
    }
    return parts;
}

}  // namespace

Result<std::string> ReadPartOrder(const Value& value) {
    std::size_t at = value.begin;
    auto parts = ReadParts(value, at, 0);
    if (parts && at < value.end) return value.Fail(at, "a '(' before the ')'");
    return parts;
}

VoiceField ReadVoice(const Value& value) {
    const std::string_view text = value.text.substr(value.begin, value.end - value.begin);
    std::size_t at = text.find_first_not_of(" \t");
    VoiceField voice;
    if (at == std::string_view::npos) return voice;
    const std::size_t id_end = std::min(text.find_first_of(" \t", at), text.size());
    voice.id = std::string(text.substr(at, id_end - at));
    voice.name = voice.id;
    for (const std::string_view tag : {"name=", "nm="}) {
        std::size_t tag_at = text.find(tag, id_end);
        while (tag_at != std::string_view::npos && tag_at > 0 && IsLetter(text[tag_at - 1])) {
            tag_at = text.find(tag, tag_at + 1);
        }
        if (tag_at == std::string_view::npos) continue;
        std::size_t start = tag_at + tag.size();
        std::size_t end = text.find_first_of(" \t", start);
        if (start < text.size() && text[start] == '"') {
            end = text.find('"', ++start);
        }
        voice.name = std::string(text.substr(start, std::min(end, text.size()) - start));
        break;
    }
    return voice;
}

}  // namespace exporter::abc
