// The values of an ABC tune's fields that shape its notes: the meter (M:), the unit length
// (L:), the tempo (Q:), the key (K:) and the voice (V:). Each is read from its place in the
// input, so that a value that is none fails at the line and column where it breaks.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace exporter::abc {

// A number of at most this many digits' worth; a longer one is refused rather than overflowing.
inline constexpr long kMostNumber = 99'999;

// The digits at `at` of `text`, moving `at` past them; none where there is no digit. A number
// above kMostNumber comes back as kMostNumber + 1, for the caller to refuse.
std::optional<long> ReadDigits(std::string_view text, std::size_t& at);

// A field's value or a line of music: where it lies in the input (less its comment), for its
// failures.
struct Value {
    std::string_view text;  // the whole input
    std::size_t begin = 0;
    std::size_t end = 0;

    char At(std::size_t at) const { return at < end ? text[at] : '\0'; }
    std::size_t SkipSpaces(std::size_t at) const;
    Failure Fail(std::size_t at, std::string_view expected) const;
};

// Where a field's comment starts on its line: its first '%' that no '\' escapes, else `end`.
std::size_t CommentAt(std::string_view text, std::size_t begin, std::size_t end);
// A text field's value (T:, C:) without the blanks around it, and "\%" as "%".
std::string TextOf(const Value& value);

struct Meter {
    double bar = 1.0;       // whole notes a bar; a whole note in free meter, as Z counts it
    bool free = true;       // M:none, or no M:
    bool compound = false;  // 6/8, 9/8, 12/8...: (5, (7 and (9 are in the time of 3
};
// An accidental at `at`, moving past it: the semitones it raises its note from the natural one
// (= 0, ^ 1, ^^ 2, _ -1, __ -2, and microtones of up to 2: ^/ a quarter tone, ^3/4, _1/3); none
// where there is no accidental.
Result<std::optional<double>> ReadAccidental(const Value& value, std::size_t& at);

// C (4/4), C| (2/2), none, or a fraction whose numerator may be a sum: 6/8, (2+3+2)/8.
Result<Meter> ReadMeter(const Value& value);
// The unit length where L: gives none: 1/16 for a meter below 3/4, else 1/8.
double DefaultUnit(const Meter& meter);

// A fraction of a whole note, 1/8; or a whole number of them, 1.
Result<double> ReadUnit(const Value& value);

// Q:'s beat and its beats a minute. The beat is a sum of note values (1/4, 1/4 1/8), or a count
// of unit lengths (C=120, C2=60, as ABC 1.6 wrote them); a bare number counts quarter notes,
// as abc2midi and most players read it. Words in quotes ("Allegro") change nothing.
struct TempoMark {
    double beat = 0.25;  // whole notes, or unit lengths where `in_units`
    bool in_units = false;
    double per_minute = 120;
};
// None for a tempo of words alone.
Result<std::optional<TempoMark>> ReadTempo(const Value& value);

// The semitones each letter, C to B, is raised by the key signature.
using Key = std::array<double, 7>;
// A tonic and a mode (maj, m, min, dor, phr, lyd, mix, aeo, loc, ion, in any case and as long
// as the word they begin), HP or Hp (the pipes' D major), none (no accidentals), or a clef
// alone (`current` kept); then accidentals (^f _b =c) that change the signature, or make it
// with `exp`. Clefs, transpositions and other words are left as they are.
Result<Key> ReadKey(const Value& value, const Key& current);

// The order P: in the header plays the parts in: letters, each perhaps with a count, and
// groups in brackets with one, "A2B.(CD)3" as AABCDCDCD; dots and blanks pass. At most
// kMostParts of them.
inline constexpr std::size_t kMostParts = 1000;
Result<std::string> ReadPartOrder(const Value& value);

// A voice's id, the first word, and its name: name="..." or nm="...", else the id.
struct VoiceField {
    std::string id;
    std::string name;
};
VoiceField ReadVoice(const Value& value);

}  // namespace exporter::abc
