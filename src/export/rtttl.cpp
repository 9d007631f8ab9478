#include "export/rtttl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "export/broken_input.h"
#include "export/collection.h"

namespace exporter {
namespace {

// The tempos and durations the published grammars list; a reader takes any whole tempo.
constexpr std::array<int, 32> kListedTempos{25,  28,  31,  35,  40,  45,  50,  56,  63,  70,  80,
                                            90,  100, 112, 125, 140, 160, 180, 200, 225, 250, 285,
                                            320, 355, 400, 450, 500, 565, 635, 715, 800, 900};
constexpr std::array<int, 6> kDurations{1, 2, 4, 8, 16, 32};
constexpr int kDefaultDuration = 4;
constexpr int kDefaultBeatsPerMinute = 63;
// Above every tempo at which a note still keeps a step of 1 ms (a dotted whole lasts 360 / b
// seconds); a longer number is refused rather than read as less than it says.
constexpr long kMostBeatsPerMinute = 999'999;
constexpr int kHighestOctave = 9;            // what a reader takes: one digit
constexpr double kWholeNoteSeconds = 240.0;  // at one beat a minute, a beat a quarter
// The octaves the format lists, 4 to 7: c4 to b7.
constexpr int kLowestWrittenKey = 60;
constexpr int kHighestWrittenKey = 107;
constexpr std::size_t kLongestName = 10;
constexpr std::string_view kFallbackName = "Vrandolk";
// The writer counts lengths in 64ths of a whole note (a dotted 32nd is 3); one lasts
// 3750 / b ms.
constexpr int kUnitsPerWhole = 64;
constexpr int kUnitMsBeats = 3750;

constexpr std::array<std::string_view, 12> kKeyNames{"c",  "c#", "d",  "d#", "e",  "f",
                                                     "f#", "g",  "g#", "a",  "a#", "b"};

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return ch >= 'a' && ch <= 'z'; }
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    bool AtEnd() const { return at >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : Lower(text[at]); }
    void SkipSpaces() {
        while (!AtEnd() && IsSpace(text[at])) ++at;
    }
    Failure Fail(std::size_t byte, std::string_view expected) const {
        return BrokenInText(text, byte, expected);
    }
    // The digits at the cursor, or none; a long number stays above every limit.
    std::optional<long> Number() {
        if (!IsDigit(Peek())) return std::nullopt;
        long value = 0;
        while (IsDigit(Peek())) {
            value = std::min(value * 10 + (text[at++] - '0'), kMostBeatsPerMinute + 1);
        }
        return value;
    }
};

struct Defaults {
    int duration = kDefaultDuration;
    int octave = kOriginalDefaultOctave;
    long beats_per_minute = kDefaultBeatsPerMinute;
};

bool IsDuration(long value) {
    return std::find(kDurations.begin(), kDurations.end(), value) != kDurations.end();
}

// `d=8`, `o=5`, `b=120` (the `=` may be left out in the control section); other names are
// read and ignored.
Status ReadControl(Cursor& in, Defaults& defaults) {
    const char name = in.Peek();
    if (!IsLetter(name)) return in.Fail(in.at, "a control: d, o or b");
    ++in.at;
    in.SkipSpaces();
    if (in.Peek() == '=') {
        ++in.at;
        in.SkipSpaces();
    }
    const std::size_t value_at = in.at;
    const auto value = in.Number();
    if (!value) return in.Fail(value_at, "a number after the control's '='");
    if (name == 'd') {
        if (!IsDuration(*value)) return in.Fail(value_at, "a duration of 1, 2, 4, 8, 16 or 32");
        defaults.duration = static_cast<int>(*value);
    } else if (name == 'o') {
        if (*value > kHighestOctave) return in.Fail(value_at, "an octave from 0 to 9");
        defaults.octave = static_cast<int>(*value);
    } else if (name == 'b') {
        if (*value < 1 || *value > kMostBeatsPerMinute) {
            return in.Fail(value_at, "a tempo from 1 to " + std::to_string(kMostBeatsPerMinute) +
                                         " beats a minute");
        }
        defaults.beats_per_minute = *value;
    }
    return Done{};
}

Status ReadControls(Cursor& in, Defaults& defaults) {
    in.SkipSpaces();
    if (in.Peek() == ':') {
        ++in.at;
        return Done{};
    }
    for (;;) {
        in.SkipSpaces();
        if (Status read = ReadControl(in, defaults); !read) return read;
        in.SkipSpaces();
        if (in.Peek() == ':') {
            ++in.at;
            return Done{};
        }
        if (in.Peek() != ',') return in.Fail(in.at, "',' or ':' after a control");
        ++in.at;
    }
}

// Among the notes, a control is a letter and `=`.
bool ControlAhead(const Cursor& in) {
    if (!IsLetter(in.Peek())) return false;
    std::size_t at = in.at + 1;
    while (at < in.text.size() && IsSpace(in.text[at])) ++at;
    return at < in.text.size() && in.text[at] == '=';
}

// The semitone above C of a note's letter, or -1 for a pause; none for anything else.
std::optional<int> SemitoneOf(char letter) {
    switch (letter) {
        case 'c':
            return 0;
        case 'd':
            return 2;
        case 'e':
            return 4;
        case 'f':
            return 5;
        case 'g':
            return 7;
        case 'a':
            return 9;
        case 'b':
        case 'h':
            return 11;
        case 'p':
            return -1;
        default:
            return std::nullopt;
    }
}

// [duration] note [#] [octave] [.], the dot also before the octave.
Status ReadNote(Cursor& in, const Defaults& defaults, double& at_s,
                std::vector<MelodyNote>& notes) {
    int duration = defaults.duration;
    const std::size_t duration_at = in.at;
    if (const auto value = in.Number()) {
        if (!IsDuration(*value)) return in.Fail(duration_at, "a duration of 1, 2, 4, 8, 16 or 32");
        duration = static_cast<int>(*value);
        in.SkipSpaces();
    }
    const auto semitone = SemitoneOf(in.Peek());
    if (!semitone) return in.Fail(in.at, "a note: c, d, e, f, g, a, b (or h), or p for a pause");
    int key_in_octave = *semitone;
    ++in.at;
    in.SkipSpaces();
    if (in.Peek() == '#') {
        if (key_in_octave < 0 || key_in_octave == 4 || key_in_octave == 11) {  // e, b, p
            return in.Fail(in.at, "a sharp only after c, d, f, g or a");
        }
        ++key_in_octave;
        ++in.at;
        in.SkipSpaces();
    }
    bool dotted = false;
    const auto read_dot = [&] {
        if (dotted || in.Peek() != '.') return;
        dotted = true;
        ++in.at;
        in.SkipSpaces();
    };
    read_dot();
    int octave = defaults.octave;
    if (IsDigit(in.Peek())) {
        octave = in.Peek() - '0';
        ++in.at;
        in.SkipSpaces();
    }
    read_dot();
    const double length_s = kWholeNoteSeconds / static_cast<double>(defaults.beats_per_minute) /
                            duration * (dotted ? 1.5 : 1.0);
    if (key_in_octave >= 0) {
        notes.push_back({at_s, at_s + length_s, KeyHz(12 * (octave + 1) + key_in_octave)});
    }
    at_s += length_s;
    return Done{};
}

// The notes, and the melody's span: a pause before the first note or after the last is part
// of the ringtone (a loop keeps its gap).
Status ReadNotes(Cursor& in, Defaults& defaults, Melody& melody) {
    std::vector<MelodyNote>& notes = melody.notes;
    double at_s = 0.0;
    melody.begin_s = 0.0;
    in.SkipSpaces();
    while (!in.AtEnd()) {
        Status read =
            ControlAhead(in) ? ReadControl(in, defaults) : ReadNote(in, defaults, at_s, notes);
        if (!read) return read;
        in.SkipSpaces();
        if (in.AtEnd()) break;
        if (in.Peek() != ',') return in.Fail(in.at, "',' between notes");
        ++in.at;
        in.SkipSpaces();  // a ',' after the last note is taken
    }
    melody.end_s = at_s;
    return Done{};
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string NameOf(std::string_view title) {
    std::string name;
    for (const char ch : title) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 0x20 && code < 0x7F && ch != ':' && ch != ',') name += ch;
    }
    name = std::string(Trimmed(name).substr(0, kLongestName));
    name = std::string(Trimmed(name));
    return name.empty() ? std::string(kFallbackName) : name;
}

// One step: `units` 64ths of a whole note at `bpm`.
struct StepValue {
    int bpm;
    int units;
};

// The note value (the whole note / divisor, perhaps dotted) of a length in units, if any.
struct NoteValue {
    int divisor = 0;
    bool dotted = false;
};
std::optional<NoteValue> NoteValueOf(int units) {
    for (const int divisor : kDurations) {
        if (units * divisor == kUnitsPerWhole) return NoteValue{divisor, false};
        if (2 * units * divisor == 3 * kUnitsPerWhole) return NoteValue{divisor, true};
    }
    return std::nullopt;
}

// The note values at listed tempos that last the delay exactly, else the nearest.
std::vector<StepValue> StepValuesOf(std::uint16_t delay_ms) {
    std::vector<StepValue> exact;
    std::vector<StepValue> nearest;
    double nearest_error = std::numeric_limits<double>::infinity();
    for (const int bpm : kListedTempos) {
        for (int units = 1; units <= 3 * kUnitsPerWhole / 2; ++units) {
            if (!NoteValueOf(units)) continue;
            if (kUnitMsBeats * units == delay_ms * bpm) exact.push_back({bpm, units});
            const double error = std::abs(static_cast<double>(kUnitMsBeats) * units / bpm -
                                          static_cast<double>(delay_ms));
            if (error < nearest_error - 1e-9) {
                nearest_error = error;
                nearest.clear();
            }
            if (error <= nearest_error + 1e-9) nearest.push_back({bpm, units});
        }
    }
    return exact.empty() ? nearest : exact;
}

struct Piece {
    int key;
    NoteValue value;
};

// Each note in as few note values as hold it, the longest first.
std::vector<Piece> PiecesOf(const std::vector<KeyedNote>& notes, int step_units) {
    std::vector<Piece> pieces;
    const int longest_steps = 3 * kUnitsPerWhole / 2 / step_units;
    for (const KeyedNote& note : notes) {
        for (int left = note.steps; left > 0;) {
            for (int steps = std::min(left, longest_steps); steps > 0; --steps) {
                if (const auto value = NoteValueOf(steps * step_units)) {
                    pieces.push_back({note.key, *value});
                    left -= steps;
                    break;
                }
            }
        }
    }
    return pieces;
}

int OctaveOf(int key) { return key / 12 - 1; }

std::string TextOf(const std::string& name, const std::vector<KeyedNote>& notes, StepValue step,
                   int octave) {
    const std::vector<Piece> pieces = PiecesOf(notes, step.units);
    // The commonest duration goes to the default.
    int duration = kDefaultDuration;
    long duration_count = 0;
    for (const int divisor : kDurations) {
        const long count = std::count_if(pieces.begin(), pieces.end(), [&](const Piece& piece) {
            return piece.value.divisor == divisor;
        });
        if (count > duration_count) {
            duration = divisor;
            duration_count = count;
        }
    }
    std::string text = name + ":d=" + std::to_string(duration) + ",o=" + std::to_string(octave) +
                       ",b=" + std::to_string(step.bpm) + ":";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (i > 0) text += ',';
        if (piece.value.divisor != duration) text += std::to_string(piece.value.divisor);
        if (piece.key == kRestKey) {
            text += 'p';
            if (piece.value.dotted) text += '.';
            continue;
        }
        text += kKeyNames[static_cast<std::size_t>(piece.key % 12)];
        // The dot before the octave, as in the format's own example (`c.6`) and as most
        // players read it; a reader of the grammar's order alone hears the note undotted.
        if (piece.value.dotted) text += '.';
        if (OctaveOf(piece.key) != octave) text += std::to_string(OctaveOf(piece.key));
    }
    return text;
}

}  // namespace

namespace {

// One ringtone: the text up to its end, from `start`, so that a failure names its line in the
// whole text.
Result<Melody> ReadOne(std::string_view text, std::size_t start, bool revised_default_octave) {
    Cursor in{text, start};
    const std::size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) {
        return in.Fail(text.size(), "a ':' after the ringtone's name");
    }
    Melody melody;
    melody.title = std::string(Trimmed(text.substr(start, colon - start)));
    Defaults defaults;
    defaults.octave = revised_default_octave ? kRevisedDefaultOctave : kOriginalDefaultOctave;
    in.at = colon + 1;
    if (Status read = ReadControls(in, defaults); !read) return read.failure();
    if (Status read = ReadNotes(in, defaults, melody); !read) return read.failure();
    return melody;
}

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The ringtones of a text: each begins on a line with the two ':' of its name and its
// controls, and goes on over the lines after it that have none (a long one wrapped), as
// collections keep one a line.
std::vector<Span> RingtonesOf(std::string_view text) {
    std::vector<Span> ringtones;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(at, end - at);
        if (std::count(line.begin(), line.end(), ':') >= 2 || ringtones.empty()) {
            if (!ringtones.empty()) ringtones.back().end = at;
            ringtones.push_back({at, text.size()});
        }
        at = end;
    }
    if (ringtones.empty()) ringtones.push_back({0, 0});
    return ringtones;
}

std::vector<std::string> NamesOf(std::string_view text, const std::vector<Span>& ringtones) {
    std::vector<std::string> names;
    for (const Span& span : ringtones) {
        const std::string_view ringtone = text.substr(span.start, span.end - span.start);
        names.emplace_back(Trimmed(ringtone.substr(0, ringtone.find(':'))));
    }
    return names;
}

}  // namespace

Result<Melody> ReadRtttl(std::string_view text, const RtttlOptions& options) {
    const std::vector<Span> ringtones = RingtonesOf(text);
    const Result<Picked> picked =
        Pick(NamesOf(text, ringtones), options.tune, "ringtone", "--tune");
    if (!picked) return picked.failure();
    const Span span = ringtones[picked->index];
    Result<Melody> melody =
        ReadOne(text.substr(0, span.end), span.start, options.revised_default_octave);
    if (melody && picked->choice) melody->choices.push_back(*picked->choice);
    return melody;
}

Result<std::vector<std::string>> ListRtttl(std::string_view text) {
    const std::vector<Span> ringtones = RingtonesOf(text);
    const std::vector<std::string> names = NamesOf(text, ringtones);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < ringtones.size(); ++i) {
        const Result<Melody> melody =
            ReadOne(text.substr(0, ringtones[i].end), ringtones[i].start, false);
        const std::string what = !melody ? WhereAndWhy(melody.failure())
                                         : NotesAndRange(melody->notes).value_or("no notes");
        lines.push_back(std::to_string(i + 1) + " " + names[i] + ": " + what);
    }
    return lines;
}

WrittenText WriteRtttl(const song::Song& song) {
    const KeyedNotes keyed = KeyedNotesOf(song, kLowestWrittenKey, kHighestWrittenKey);
    const std::string name = NameOf(song.info[1].view());
    WrittenText written{{}, keyed.largest_error_cents, keyed.moved_by_octaves};
    // The shortest text of every step value and default octave.
    for (const StepValue step : StepValuesOf(song.delay_ms)) {
        for (int octave = OctaveOf(kLowestWrittenKey); octave <= OctaveOf(kHighestWrittenKey);
             ++octave) {
            std::string text = TextOf(name, keyed.notes, step, octave);
            if (written.text.empty() || text.size() < written.text.size()) written.text = text;
        }
    }
    return written;
}

}  // namespace exporter
