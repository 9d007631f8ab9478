// The music of a tune's lines, a piece at a time: notes, rests, chords, bar lines, tuplets and
// broken rhythm become items; annotations, decorations and grace notes are passed over.
#include <array>
#include <cmath>
#include <string_view>

#include "export/abc_reader.h"

namespace exporter::abc {
namespace {

constexpr std::array<int, 7> kSemitones{0, 2, 4, 5, 7, 9, 11};  // C D E F G A B above C
constexpr int kLowerCaseOctave = 5;                             // c is C5, an octave above C
constexpr std::string_view kDecorationLetters = "HIJKLMNOPQRSTUVWhijklmnopqrstuvw~.";
// Blanks, continuations (\), the ends of slurs, and the characters ABC keeps for its later
// versions: nothing to the notes.
constexpr std::string_view kIgnored = " \t\\#*;?@`$)";

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Both cases of a letter give the same index, as the string holds the seven letters twice: 'E' is
// found at 2 and 'e' at 9, and 9 % 7 is 2. The index fits kSemitones and the key signature alike;
// the caller tells the octave from the case.
std::optional<int> LetterOf(char ch) {
    static constexpr std::string_view kLetters = "CDEFGABcdefgab";
    const std::size_t at = kLetters.find(ch);
    if (ch == '\0' || at == std::string_view::npos) return std::nullopt;
    return static_cast<int>(at % 7);
}

// A letter with a ':' right after it, as in [K:G]. Near the end of the line this needs no check of
// its own, since At gives '\0' there.
bool IsFieldAhead(const Value& line, std::size_t at) {
    const char ch = line.At(at);
    return ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) && line.At(at + 1) == ':';
}

// Where the mark that closes what opens at `at` stands on the line, if it does.
std::optional<std::size_t> CloseOf(const Value& line, std::size_t at, char close) {
    // The search starts past the opening mark, so a '"' is not taken for its own close, and stops
    // at the line's end, as `text` is the whole input. Cutting only the tail keeps the result a
    // position in that input.
    const std::size_t found = line.text.substr(0, line.end).find(close, at + 1);
    if (found == std::string_view::npos) return std::nullopt;
    return found;
}

}  // namespace

// Ends only because Piece either moves `at` forward or fails; a new branch there that does neither
// would loop forever.
Status TuneReader::Music(const Value& line) {
    for (std::size_t at = line.begin; at < line.end && line.text[at] != '%';) {
        if (Status read = Piece(line, at); !read) return read;
    }
    return Done{};
}

// Chooses a reader by the character at `at`, and that reader moves `at` past all it takes. A
// note's octave marks and length go with the note, so a digit, '/', ',' or '\'' that turns up here
// has no note directly before it, as in "C 2", and fails.
Status TuneReader::Piece(const Value& line, std::size_t& at) {
    const char ch = line.text[at];
    if (kIgnored.find(ch) != std::string_view::npos) {
        ++at;
    } else if (ch == 'y') {  // a spacer, perhaps with its width
        ReadDigits(line.text.substr(0, line.end), ++at);
    } else if (ch == '(') {
        if (IsDigit(line.At(at + 1))) return ReadTuplet(line, at);
        ++at;  // a slur
    } else if (ch == '"' || ch == '!' || ch == '+' || ch == '{' ||
               kDecorationLetters.find(ch) != std::string_view::npos) {
        return Extra(line, at);
    } else if (ch == '[') {
        return Bracket(line, at);
    } else if (ch == '|' || ch == ':') {
        return ReadBar(line, at);
    } else if (ch == '&') {
        Items().push_back(Overlay{});
        ++at;
    } else if (ch == '-') {
        std::vector<Item>& items = Items();
        VoiceState& state = State();
        // The tie holds only if the newest item is the last note, with no bar line or overlay
        // since, and that note has a pitch: a rest clears last_pitch, so "z-" ties nothing. The
        // pitch is kept in state.tie for ReadPitch to use on the next note.
        if (state.last_note && *state.last_note + 1 == items.size() && state.last_pitch) {
            std::get<Note>(items.back()).tied = true;
            state.tie = state.last_pitch;
        }
        ++at;
    } else if (ch == '>' || ch == '<') {
        return ReadBroken(line, at);
    } else if (ch == 'z' || ch == 'x' || ch == 'Z' || ch == 'X') {
        return ReadRest(line, at);
    } else if (ch == '^' || ch == '_' || ch == '=' || LetterOf(ch)) {
        return ReadNote(line, at);
    } else if (IsDigit(ch) || ch == '/') {
        return line.Fail(at, "a note before its length");
    } else if (ch == ',' || ch == '\'') {
        return line.Fail(at, "a note before its octave mark");
    } else {
        return line.Fail(at, "a note, a rest or a bar line");
    }
    return Done{};
}

Status TuneReader::Extra(const Value& line, std::size_t& at) {
    const char ch = line.text[at];
    if (ch == '"' || ch == '{') {
        const auto close = CloseOf(line, at, ch == '"' ? '"' : '}');
        if (!close) {
            return line.Fail(at, ch == '"' ? "a '\"' to close the annotation"
                                           : "a '}' to close the grace notes");
        }
        // Grace notes are counted by their letters and make no items, so they take no time: {^g2a}
        // adds 2. For an annotation the loop ends at once.
        for (std::size_t note = at + 1; ch == '{' && note < *close; ++note) {
            if (LetterOf(line.text[note])) ++tune_.grace_notes;
        }
        at = *close + 1;
        return Done{};
    }
    if (ch == '!' || ch == '+') {
        // !trill! or +trill+; a '!' alone is an old line break.
        const auto close = CloseOf(line, at, ch);
        const std::string_view name =
            close ? line.text.substr(at + 1, *close - at - 1) : std::string_view{};
        // A blank or a bar between two marks means that they are not a pair: in "!C D!" only the
        // first '!' is passed, and C and D are still read as notes.
        const bool decoration =
            close && !name.empty() && name.find_first_of(" \t|") == std::string_view::npos;
        at = decoration ? *close + 1 : at + 1;
        return Done{};
    }
    ++at;  // ~ . T H and the other letters of decorations
    return Done{};
}

// What follows the '[' decides: a field such as [K:G], an ending such as [1, a bar line [|, or
// else a chord. The field must be tried first, because its letter could also begin a chord.
Status TuneReader::Bracket(const Value& line, std::size_t& at) {
    if (IsFieldAhead(line, at + 1)) {
        const auto close = CloseOf(line, at, ']');
        if (!close) return line.Fail(at, "a ']' to close the field");
        // The value starts three characters on, past the '[', the letter and the ':'. It keeps the
        // whole input as its text, so a failure inside the field still points at the right place.
        const Status read = MusicField(line.text[at + 1], Value{line.text, at + 3, *close});
        at = *close + 1;
        return read;
    }
    if (IsDigit(line.At(at + 1))) {
        ++at;
        const auto endings = ReadEndings(line, at);
        if (!endings) return endings.failure();
        // An ending without a bar line of its own is still a Bar item, but unlike ReadBar this
        // leaves the bar's accidentals in force.
        Items().push_back(Bar{.endings = *endings});
        return Done{};
    }
    if (line.At(at + 1) == '|') return ReadBar(line, at);
    return ReadChord(line, at);
}

// Reads an accidental, a letter and octave marks, in that order, and works out the key that
// sounds. It records an accidental written here but only reads state.tie, so callers must change
// the tie after this call, not before.
Result<Pitch> TuneReader::ReadPitch(const Value& line, std::size_t& at) {
    const auto accidental = ReadAccidental(line, at);
    if (!accidental) return accidental.failure();
    const auto letter = LetterOf(line.At(at));
    if (!letter) return line.Fail(at, "a note letter, A to G or a to g");
    Pitch pitch{*letter, line.text[at] >= 'a' ? kLowerCaseOctave : kLowerCaseOctave - 1, 0};
    for (++at; line.At(at) == '\'' || line.At(at) == ','; ++at) {
        pitch.octave += line.text[at] == '\'' ? 1 : -1;
    }
    VoiceState& state = State();
    const auto slot = std::make_pair(pitch.letter, pitch.octave);
    // Twelve semitones an octave, with C at 60: A is 12 * (4 + 1) + 9 = 69, and c is 72.
    const double natural =
        12.0 * (pitch.octave + 1) + kSemitones[static_cast<std::size_t>(pitch.letter)];
    // The first of these that applies wins: an accidental written on the note, a tie from the same
    // letter and octave, an accidental earlier in the bar, the key signature. A written '=' is a
    // value of 0, not an absence, so it does override the signature.
    double semitones = state.key[static_cast<std::size_t>(pitch.letter)];
    if (*accidental) {
        semitones = **accidental;
        state.accidentals[slot] = semitones;
    } else if (state.tie && state.tie->letter == pitch.letter &&
               state.tie->octave == pitch.octave) {
        // For ^F tied to a plain F in the next bar, this is 66 - 65 = 1. It is not stored among
        // the accidentals, so a further F in that bar follows the signature again.
        semitones = state.tie->key - natural;  // a tie carries its note over the bar line
    } else if (const auto marked = state.accidentals.find(slot);
               marked != state.accidentals.end()) {
        semitones = marked->second;
    }
    pitch.key = natural + semitones;
    return pitch;
}

// A factor for the caller to multiply, 1 where nothing is written. Each '/' divides by the number
// after it, or by 2 without one: "3/2" is 1.5, "/" is 0.5 and "//" is 0.25. Zeros are refused,
// which also keeps the division sound.
Result<double> TuneReader::ReadLength(const Value& line, std::size_t& at) {
    double length = 1;
    const std::size_t start = at;
    if (const auto whole = ReadDigits(line.text.substr(0, line.end), at)) {
        if (*whole == 0 || *whole > kMostNumber)
            return line.Fail(start, "a length from 1 to 99999");
        length = static_cast<double>(*whole);
    }
    while (line.At(at) == '/') {
        const std::size_t part = ++at;
        const auto divisor = ReadDigits(line.text.substr(0, line.end), at);
        if (divisor && (*divisor == 0 || *divisor > kMostNumber)) {
            return line.Fail(part, "a divisor from 1 to 99999");
        }
        length /= divisor ? static_cast<double>(*divisor) : 2.0;
    }
    return length;
}

// Notes, chords and rests all come through here, so each takes up one place in a tuplet, a chord
// counting once. The broken-rhythm factor is used once and set back to 1; the tuplet's factor
// lasts until its count runs out. After (3, a note of 1/8 becomes 1/8 * 2/3 = 1/12.
void TuneReader::AddNote(Note note) {
    VoiceState& state = State();
    note.length *= state.broken;
    state.broken = 1.0;
    if (state.tuplet_left > 0) {
        note.length *= state.tuplet;
        --state.tuplet_left;
    }
    std::vector<Item>& items = Items();
    state.last_note = items.size();
    items.push_back(note);
}

Status TuneReader::ReadNote(const Value& line, std::size_t& at) {
    const auto pitch = ReadPitch(line, at);
    if (!pitch) return pitch.failure();
    const auto length = ReadLength(line, at);
    if (!length) return length.failure();
    VoiceState& state = State();
    // Only now that ReadPitch has used the tie may it go. A '-' after this note sets it anew, in
    // Piece.
    state.tie.reset();
    state.last_pitch = *pitch;
    AddNote({*length * state.unit, pitch->key, false});
    return Done{};
}

// A chord becomes one Note at its highest pitch. The other notes still matter: their accidentals
// hold for the rest of the bar, and the first one's length is the chord's, times any length after
// the ']'. So [C2E2]3 lasts 2 * 3 = 6 units.
Status TuneReader::ReadChord(const Value& line, std::size_t& at) {
    const std::size_t open = at++;
    std::optional<Pitch> highest;
    double first_length = 0;
    bool tied = false;
    int notes = 0;
    while (line.At(at) != ']') {
        const char ch = line.At(at);
        // At gives '\0' past the end, which is never a ']', so without this check an unclosed
        // chord would not stop there.
        if (at >= line.end || ch == '%') return line.Fail(open, "a ']' to close the chord");
        if (ch == ' ' || ch == '\t' || ch == '-') {
            tied = tied || ch == '-';
            ++at;
        } else if (ch == '"' || ch == '!' || ch == '+' ||
                   kDecorationLetters.find(ch) != std::string_view::npos) {
            if (Status skipped = Extra(line, at); !skipped) return skipped;
        } else {
            const auto pitch = ReadPitch(line, at);
            if (!pitch) return pitch.failure();
            const auto length = ReadLength(line, at);
            if (!length) return length.failure();
            if (notes++ == 0) first_length = *length;
            if (!highest || pitch->key > highest->key) highest = *pitch;
        }
    }
    ++at;
    // This must come before `highest` is used below, which is empty when the brackets hold no
    // note.
    if (notes == 0) return line.Fail(open + 1, "a note in the chord");
    const auto length = ReadLength(line, at);
    if (!length) return length.failure();
    if (notes > 1) ++tune_.chords;
    VoiceState& state = State();
    // Set or cleared only after all the chord's notes are read, so that each of them could match
    // the tie from before. A '-' anywhere inside the brackets ties the one note that is kept.
    state.tie = tied ? highest : std::nullopt;
    state.last_pitch = highest;
    AddNote({first_length * *length * state.unit, highest->key, tied});
    return Done{};
}

// Z and X count bars and z and x count unit lengths: in 3/4, Z2 lasts 2 * 0.75 = 1.5 whole notes.
// A rest ends a tie and leaves no pitch to tie from, but it is still the last note for a broken
// rhythm.
Status TuneReader::ReadRest(const Value& line, std::size_t& at) {
    const bool bars = line.text[at] == 'Z' || line.text[at] == 'X';
    ++at;
    const auto length = ReadLength(line, at);
    if (!length) return length.failure();
    VoiceState& state = State();
    state.tie.reset();
    state.last_pitch.reset();
    AddNote({*length * (bars ? state.meter.bar : state.unit), std::nullopt, false});
    return Done{};
}

// Gathers the whole run of marks first, then judges it by where its colons stand around the first
// '|'. A ']' belongs to the run only straight after a '|'.
Status TuneReader::ReadBar(const Value& line, std::size_t& at) {
    std::string marks;
    if (line.At(at) == '[') marks += line.text[at++];
    while (line.At(at) == '|' || line.At(at) == ':' ||
           (line.At(at) == ']' && marks.ends_with('|'))) {
        marks += line.text[at++];
    }
    Bar bar;
    const std::size_t first_pipe = marks.find('|');
    if (first_pipe == std::string::npos) {
        // No item is added and the accidentals stay, as no bar has ended.
        if (marks.size() < 2) return Done{};       // a ':' alone, which players pass over
        bar.repeat_end = bar.repeat_start = true;  // ::
    } else {
        // With no ':' at all, find gives npos, which is above any position, so this is false. ":|"
        // gives 0 < 1, "|:" gives 1 < 0, and ":|:" sets both repeats.
        bar.repeat_end = marks.find(':') < first_pipe;
        bar.repeat_start = marks.back() == ':';
        bar.closes = marks.find("||") != std::string::npos ||
                     marks.find("|]") != std::string::npos || marks.starts_with("[|");
    }
    if (IsDigit(line.At(at))) {
        const auto endings = ReadEndings(line, at);
        if (!endings) return endings.failure();
        bar.endings = *endings;
    }
    Items().push_back(bar);
    // Accidentals end with the bar, but state.tie is left alone so that a tied note keeps its
    // pitch across the line.
    State().accidentals.clear();
    return Done{};
}

// Ending n is bit n - 1 of the result: "1,3" gives binary 101 and "1-3" gives 111. The shift
// relies on kMostEndings being at most 64.
Result<std::uint64_t> TuneReader::ReadEndings(const Value& line, std::size_t& at) {
    std::uint64_t endings = 0;
    const auto ending = [&]() -> Result<long> {
        const std::size_t start = at;
        const auto number = ReadDigits(line.text.substr(0, line.end), at);
        if (!number || *number < 1 || *number > kMostEndings) {
            return line.Fail(start, "an ending from 1 to " + std::to_string(kMostEndings));
        }
        return *number;
    };
    for (;;) {
        const auto first = ending();
        if (!first) return first.failure();
        long last = *first;
        if (line.At(at) == '-') {
            ++at;
            const auto to = ending();
            if (!to) return to.failure();
            // A range written backwards counts as its first number alone: "3-1" is ending 3.
            last = std::max(*first, *to);
        }
        for (long number = *first; number <= last; ++number) endings |= 1ULL << (number - 1);
        // A ',' is taken only if a digit follows it; otherwise it is left for Piece, which refuses
        // it.
        if (line.At(at) != ',' || !IsDigit(line.At(at + 1))) return endings;
        ++at;
    }
}

// Reads (notes:time:count, where `count` notes are each scaled by time / notes. Numbers left out
// keep their defaults: (3 is 3:2:3, and (3::2 is 3:2:2. The scaling is only stored here, in place
// of any tuplet still running, and AddNote applies it.
Status TuneReader::ReadTuplet(const Value& line, std::size_t& at) {
    constexpr std::string_view kExpected = "a tuplet of 2 to 99999 notes, such as (3 or (3:2:3";
    const std::size_t start = ++at;
    const std::string_view text = line.text.substr(0, line.end);
    const long notes = ReadDigits(text, at).value_or(0);
    if (notes < 2 || notes > kMostNumber) return line.Fail(start, kExpected);
    // In the time of 3 for 2, 4 and 8, else of 2, or of 3 for 5, 7 and 9 in a compound meter.
    long time = 2;
    if (notes == 2 || notes == 4 || notes == 8) time = 3;
    if ((notes == 5 || notes == 7 || notes == 9) && State().meter.compound) time = 3;
    long count = notes;
    if (line.At(at) == ':') {
        const std::size_t time_at = ++at;
        if (const auto given = ReadDigits(text, at)) time = *given;
        if (line.At(at) == ':') {
            const std::size_t count_at = ++at;
            if (const auto given = ReadDigits(text, at)) count = *given;
            if (count < 1 || count > kMostNumber) return line.Fail(count_at, kExpected);
        }
        if (time < 1 || time > kMostNumber) return line.Fail(time_at, kExpected);
    }
    VoiceState& state = State();
    state.tuplet = static_cast<double>(time) / static_cast<double>(notes);
    state.tuplet_left = static_cast<int>(count);
    return Done{};
}

// Changes the note already added and leaves the other half of the rhythm in state.broken for
// AddNote to apply to the next one. The two factors add up to 2, so equal notes keep their total:
// A>B gives 1.5 and 0.5, A<B the reverse, and A>>B 1.75 and 0.25.
Status TuneReader::ReadBroken(const Value& line, std::size_t& at) {
    const char arrow = line.text[at];
    const std::size_t start = at;
    int arrows = 0;
    while (line.At(at) == arrow) ++arrows, ++at;
    VoiceState& state = State();
    if (!state.last_note) return line.Fail(start, "a note before the broken rhythm");
    // Beyond eight arrows the factor stays at 1/256, so a long run cannot shrink a note towards
    // nothing.
    const double shortened = std::ldexp(1.0, -std::min(arrows, 8));  // > 1/2, >> 1/4, ...
    const double lengthened = 2.0 - shortened;
    std::get<Note>(Items()[*state.last_note]).length *= arrow == '>' ? lengthened : shortened;
    state.broken = arrow == '>' ? shortened : lengthened;
    return Done{};
}

}  // namespace exporter::abc
