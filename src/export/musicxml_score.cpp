// A score's measures as they are written: each part's notes, and what its measures share.
#include "export/musicxml_score.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "export/broken_input.h"

namespace exporter::musicxml {
namespace {

// Above any length a score writes; a longer one would make a melody of years.
constexpr double kLongestQuarters = 1e6;
constexpr double kMostAlter = 12;  // semitones either way
// The tempo bounds, in quarters a minute, hold for both sources of a tempo, but Sound fails on a
// value outside them while Direction passes such a metronome mark over. The lower one also keeps
// zero out of the tempo map, which divides by the tempo.
constexpr double kSlowestTempo = 1;
constexpr double kFastestTempo = 100'000;
// More than any score has; a list of parts runs through the whole score for each.
constexpr std::size_t kMostParts = 1000;

// The result is a view into the caller's text, so it must not outlive it.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A decimal as XML writes it, else none.
std::optional<double> NumberOf(std::string_view text) {
    text = Trimmed(text);
    // std::from_chars takes a minus sign but no leading plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number has to fill the whole text, so "12x" is none; std::from_chars also reads "inf"
    // and "nan", which the last test turns away.
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool Named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// The ending's numbers, "1", "1, 2" or "1 2"; none of a text without them.
std::vector<int> EndingNumbers(std::string_view text) {
    std::vector<int> numbers;
    int number = 0;
    bool digits = false;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9') {
            // Capped at each digit, so a long run of digits cannot overflow the int: the largest
            // step is 1000 * 10 + 9. Times in the play order later adds one to it.
            number = std::min(number * 10 + (ch - '0'), 1000);
            digits = true;
        } else if (digits) {
            numbers.push_back(number);
            number = 0;
            digits = false;
        }
    }
    // A number that ends the text has no separator after it to store it.
    if (digits) numbers.push_back(number);
    return numbers;
}

// A metronome mark's quarters a minute, where it gives one beat and a number a minute.
std::optional<double> MetronomeTempo(pugi::xml_node metronome) {
    static const std::map<std::string_view, double> kUnitQuarters{
        {"maxima", 32},  {"long", 16},     {"breve", 8},       {"whole", 4},
        {"half", 2},     {"quarter", 1},   {"eighth", 0.5},    {"16th", 0.25},
        {"32nd", 0.125}, {"64th", 0.0625}, {"128th", 0.03125}, {"256th", 0.015625}};
    const auto unit = kUnitQuarters.find(Trimmed(metronome.child_value("beat-unit")));
    std::string_view per_minute = metronome.child_value("per-minute");
    // "c. 120" and "120-132" give their first number.
    const std::size_t digit = per_minute.find_first_of("0123456789");
    // A mark that sets one beat equal to another has no number a minute and so gives no tempo.
    if (unit == kUnitQuarters.end() || digit == std::string_view::npos) return std::nullopt;
    per_minute.remove_prefix(digit);
    per_minute = per_minute.substr(0, per_minute.find_first_not_of("0123456789."));
    const std::optional<double> count = NumberOf(per_minute);
    if (!count) return std::nullopt;
    double quarters = unit->second;
    // Each dot adds half of what the one before it added: a quarter with one dot is 1.5 quarters,
    // with two 1.75. A dotted quarter at 80 a minute is thus 120 quarters a minute.
    double dot = unit->second / 2;
    for (pugi::xml_node node = metronome.child("beat-unit-dot");
         node && Named(node, "beat-unit-dot"); node = node.next_sibling()) {
        quarters += dot;
        dot /= 2;
    }
    return *count * quarters;
}

// The jumps and marks of a <sound>, to the measure's bar where it has none of them yet.
void Jumps(pugi::xml_node sound, Bar& bar) {
    const auto mark = [&sound](const char* name, std::string& into) {
        if (const pugi::xml_attribute attribute = sound.attribute(name); attribute) {
            into = attribute.value();
            // An empty string in the bar means no mark, so an attribute without a value stores its
            // own name. Marked finds no equal name for it, unless one was stored the same way, and
            // falls back to the first mark there is.
            if (into.empty()) into = name;
        }
    };
    mark("segno", bar.segno);
    mark("coda", bar.coda);
    mark("dalsegno", bar.dal_segno);
    mark("tocoda", bar.to_coda);
    if (sound.attribute("dacapo").as_bool()) bar.da_capo = true;
    // Being there is enough, whatever its value, unlike dacapo, which has to read as true.
    if (sound.attribute("fine")) bar.fine = true;
}

// Reads one part, measure by measure, in document order. Divisions, transposition and an open
// ending carry over from one measure to the next, so each part needs a reader of its own and its
// measures in sequence; the position and the chord start afresh in each measure. Notes go to the
// part, while tempos, repeats, endings and lengths go to the bars that the parts share.
class PartReader {
public:
    PartReader(const Source& source, std::vector<Bar>& bars, Part& part)
        : source_(source), bars_(bars), part_(part) {}

    Status Measure(pugi::xml_node measure, std::size_t index);

private:
    Status Attributes(pugi::xml_node attributes);
    Result<double> Quarters(pugi::xml_node holder);
    Status ReadNote(pugi::xml_node note, Bar& bar, std::vector<Note>& notes);
    Result<double> Key(pugi::xml_node pitch);
    Status Sound(pugi::xml_node sound, Bar& bar, double at_q);
    Status Direction(pugi::xml_node direction, Bar& bar);
    void Barline(pugi::xml_node barline, Bar& bar, std::size_t index);
    void MarkEnding(Bar& bar) const;

    const Source& source_;
    std::vector<Bar>& bars_;
    Part& part_;
    // Zero until the first <divisions>, which Quarters takes as not yet known.
    double divisions_ = 0;   // of a quarter
    double transpose_ = 0;   // semitones from the written pitch to the sounding one
    double at_q_ = 0;        // in the measure
    double chord_at_q_ = 0;  // where the notes of a chord start
    int chord_size_ = 0;     // its notes that sound so far
    // Without a value no ending is open; an empty list is an open ending whose text had no
    // numbers, which leaves its bars without an ending.
    std::optional<std::vector<int>> ending_;  // open over this measure
    std::size_t ending_first_ = 0;
};

// Takes effect from its place in the measure on, since Measure walks the children in order; notes
// already read keep their lengths and keys.
Status PartReader::Attributes(pugi::xml_node attributes) {
    if (const pugi::xml_node node = attributes.child("divisions")) {
        const std::optional<double> divisions = NumberOf(node.child_value());
        if (!divisions || *divisions <= 0) return source_.At(node, "divisions of more than 0");
        divisions_ = *divisions;
    }
    if (const pugi::xml_node node = attributes.child("transpose")) {
        const std::optional<double> chromatic = NumberOf(node.child_value("chromatic"));
        const std::optional<double> octaves = NumberOf(node.child_value("octave-change"));
        // A missing <chromatic> fails, while a missing or unreadable <octave-change> counts as 0.
        if (!chromatic || std::abs(*chromatic) > 48 || std::abs(octaves.value_or(0)) > 4) {
            return source_.At(node, "a <chromatic> transposition of at most 4 octaves");
        }
        // Replaces the earlier transposition rather than adding to it: chromatic -2 with
        // octave-change -1 gives -14.
        transpose_ = *chromatic + 12 * std::round(octaves.value_or(0));
    }
    return Done{};
}

// The <duration> of `holder` in quarters.
Result<double> PartReader::Quarters(pugi::xml_node holder) {
    const pugi::xml_node duration = holder.child("duration");
    if (!duration) return source_.At(holder, "a <duration>");
    if (divisions_ <= 0) return source_.At(duration, "<divisions> before the first <duration>");
    const std::optional<double> value = NumberOf(duration.child_value());
    // The limit is on the quotient, so very small divisions cannot make a huge length of a modest
    // number. With divisions of 2, a duration of 3 is 1.5 quarters.
    if (!value || *value < 0 || *value / divisions_ > kLongestQuarters) {
        return source_.At(duration, "a duration of 0 or more, at most a million quarters");
    }
    return *value / divisions_;
}

Result<double> PartReader::Key(pugi::xml_node pitch) {
    static constexpr std::array<int, 7> kSteps{9, 11, 0, 2, 4, 5, 7};  // A to G above C
    const std::string_view step = Trimmed(pitch.child_value("step"));
    // This check also keeps the index into kSteps within its seven entries.
    if (step.size() != 1 || step[0] < 'A' || step[0] > 'G') {
        return source_.At(pitch, "a step A to G");
    }
    const std::optional<double> octave = NumberOf(pitch.child_value("octave"));
    if (!octave || *octave != std::floor(*octave) || *octave < 0 || *octave > 9) {
        return source_.At(pitch, "an octave of 0 to 9");
    }
    double alter = 0;
    if (const pugi::xml_node node = pitch.child("alter")) {
        const std::optional<double> value = NumberOf(node.child_value());
        if (!value || std::abs(*value) > kMostAlter) {
            return source_.At(node, "an alter of -12 to 12");
        }
        alter = *value;
    }
    // MIDI's numbering, with fractions for microtones: C4 is 12 * 5 + 0 = 60 and A4 is 69. With a
    // transposition of -2, a written C4 becomes 58.
    return 12 * (*octave + 1) + kSteps[step[0] - 'A'] + alter + transpose_;
}

Status PartReader::ReadNote(pugi::xml_node note, Bar& bar, std::vector<Note>& notes) {
    // Comes before the duration is read, since a grace note has none and Quarters would fail on
    // it.
    if (note.child("grace")) {
        ++part_.grace;
        return Done{};
    }
    const bool chord = note.child("chord");
    const Result<double> length = Quarters(note);
    if (!length) return length.failure();
    // A chord's later notes share the start of its first and do not move the position. With a
    // first note of 2 quarters at 1, the position goes on to 3, and a <chord> note after it still
    // starts at 1.
    if (!chord) {
        chord_at_q_ = at_q_;
        chord_size_ = 0;
        at_q_ += *length;
        bar.length_q = std::max(bar.length_q, at_q_);
    }
    const pugi::xml_node pitch = note.child("pitch");
    // Tested only after the position has moved, so that a rest, like the cue and unpitched notes
    // below, takes up its time without a note being made.
    if (note.child("rest")) return Done{};
    if (note.child("cue")) {
        ++part_.cue;
        return Done{};
    }
    if (!pitch) {
        if (note.child("unpitched")) ++part_.unpitched;
        return Done{};
    }
    const Result<double> key = Key(pitch);
    if (!key) return key.failure();
    Note made{.at_q = chord_at_q_, .length_q = *length, .key = *key};
    // A "continue" both ends one tie and starts the next. The flags only ever turn on, so <tie>
    // and <tied> add to each other.
    const auto tied = [&made](const pugi::xml_node parent, const char* name) {
        for (const pugi::xml_node tie : parent.children(name)) {
            const std::string_view type = tie.attribute("type").value();
            made.tie_start |= type == "start" || type == "continue";
            made.tie_stop |= type == "stop" || type == "continue";
        }
    };
    tied(note, "tie");
    for (const pugi::xml_node notations : note.children("notations")) tied(notations, "tied");
    // Counts a chord once, at its second sounding note; a third or fourth leaves the count alone.
    if (++chord_size_ == 2) ++part_.chords;
    const std::string_view voice = Trimmed(note.child_value("voice"));
    part_.voices.insert(voice.empty() ? "1" : std::string(voice));
    // A note of no length still counted for its chord and voice above, but has nothing to play.
    if (made.length_q > 0) notes.push_back(made);
    return Done{};
}

Status PartReader::Sound(pugi::xml_node sound, Bar& bar, double at_q) {
    // The jumps are kept whether or not the element also has a tempo.
    Jumps(sound, bar);
    const pugi::xml_attribute tempo = sound.attribute("tempo");
    if (!tempo) return Done{};
    const std::optional<double> value = NumberOf(tempo.value());
    if (!value || *value < kSlowestTempo || *value > kFastestTempo) {
        return source_.At(sound, "a tempo of 1 to 100000 quarters a minute");
    }
    bar.tempos.push_back({at_q, *value});
    return Done{};
}

// Its <sound>, else a metronome mark it shows; where an <offset> says it sounds, there.
Status PartReader::Direction(pugi::xml_node direction, Bar& bar) {
    double at_q = at_q_;
    const pugi::xml_node offset = direction.child("offset");
    if (offset && offset.attribute("sound").as_bool() && divisions_ > 0) {
        // The offset is in divisions and may be negative: with divisions of 4, an offset of -2 at
        // quarter 1 sounds at 0.5. It cannot go back before the measure, and an unreadable one
        // counts as 0.
        at_q = std::max(0.0, at_q_ + NumberOf(offset.child_value()).value_or(0) / divisions_);
    }
    const pugi::xml_node sound = direction.child("sound");
    // A tempo here outranks the metronome marks shown beside it. A <sound> without one gives its
    // jumps only, and the marks below are still read.
    if (sound && sound.attribute("tempo")) return Sound(sound, bar, at_q);
    if (sound) Jumps(sound, bar);
    for (const pugi::xml_node type : direction.children("direction-type")) {
        for (const pugi::xml_node metronome : type.children("metronome")) {
            if (const std::optional<double> tempo = MetronomeTempo(metronome)) {
                if (*tempo >= kSlowestTempo && *tempo <= kFastestTempo) {
                    bar.tempos.push_back({at_q, *tempo});
                }
            }
        }
    }
    return Done{};
}

void PartReader::MarkEnding(Bar& bar) const {
    // The first ending to mark a bar stays, so other parts that write the same ending change
    // nothing.
    if (!ending_ || !bar.ending.empty()) return;
    bar.ending = *ending_;
    bar.ending_first = ending_first_;
}

void PartReader::Barline(pugi::xml_node barline, Bar& bar, std::size_t index) {
    if (const pugi::xml_node repeat = barline.child("repeat")) {
        const std::string_view direction = repeat.attribute("direction").value();
        if (direction == "forward") bar.forward = true;
        if (direction == "backward") {
            // Without times, or with one below 1, a repeat plays twice. Where parts differ, the
            // larger count stands.
            const int times = repeat.attribute("times").as_int(2);
            bar.backward_times = std::max(bar.backward_times, times >= 1 ? times : 2);
        }
    }
    const pugi::xml_node ending = barline.child("ending");
    if (!ending) return;
    const std::string_view type = ending.attribute("type").value();
    // An ending that closes without having been opened begins at this bar. For an ending over bars
    // 4 and 5, the start sets ending_first_ to 4, Measure marks bar 5 with the same, and the stop
    // there makes it the last; the play order tells adjacent endings apart by that first bar.
    if (type == "start" || !ending_) {
        ending_ = EndingNumbers(ending.attribute("number").value());
        ending_first_ = index;
    }
    MarkEnding(bar);
    if (type == "stop" || type == "discontinue") {
        // Skipped where the bar already belongs to an ending that began at another bar.
        if (bar.ending_first == ending_first_) bar.ending_last = true;
        ending_.reset();
    }
}

Status PartReader::Measure(pugi::xml_node measure, std::size_t index) {
    // The first part creates the bars and later ones add to them; a longer part appends more.
    // Growing may move the bars, so the reference below is taken after it and kept for this call
    // only.
    if (bars_.size() <= index) bars_.resize(index + 1);
    Bar& bar = bars_[index];
    part_.measures.emplace_back();
    std::vector<Note>& notes = part_.measures.back();
    at_q_ = 0;
    chord_at_q_ = 0;
    chord_size_ = 0;
    // An ending left open by an earlier measure covers this one too, even if no barline here
    // mentions it.
    MarkEnding(bar);
    for (const pugi::xml_node child : measure.children()) {
        Status done = Done{};
        if (Named(child, "note")) {
            done = ReadNote(child, bar, notes);
        } else if (Named(child, "backup") || Named(child, "forward")) {
            const Result<double> length = Quarters(child);
            if (!length) return length.failure();
            // After a voice of 4 quarters, a <backup> of 4 returns to 0 for the next voice. One
            // that goes further back than the measure's start stops there.
            at_q_ = std::max(0.0, at_q_ + (Named(child, "backup") ? -*length : *length));
            // The bar is as long as the furthest position reached in it by a part, so going back
            // never shortens it.
            bar.length_q = std::max(bar.length_q, at_q_);
        } else if (Named(child, "attributes")) {
            done = Attributes(child);
        } else if (Named(child, "direction")) {
            done = Direction(child, bar);
        } else if (Named(child, "sound")) {
            done = Sound(child, bar, at_q_);
        } else if (Named(child, "barline")) {
            Barline(child, bar, index);
        }
        if (!done) return done;
    }
    return Done{};
}

}  // namespace

Result<Score> ReadScore(pugi::xml_node root, const Source& source) {
    std::map<std::string, std::string, std::less<>> names;
    for (const pugi::xml_node part : root.child("part-list").children("score-part")) {
        // Keyed by the id that the <part> elements repeat; of two entries with one id the later
        // name stands.
        names[part.attribute("id").value()] = Trimmed(part.child_value("part-name"));
    }
    Score score;
    for (const pugi::xml_node node : root.children("part")) {
        if (score.parts.size() == kMostParts) return source.At(node, "at most 1000 parts");
        Part& part = score.parts.emplace_back();
        const std::string id = node.attribute("id").value();
        const auto named = names.find(id);
        // A part that the list leaves out or does not name goes by its id.
        part.name = named != names.end() && !named->second.empty() ? named->second : id;
        // Holds references into the score, and adding a part may move the parts already there, so
        // the reader lives no longer than this pass of the loop.
        PartReader reader(source, score.bars, part);
        std::size_t index = 0;
        // Measures are matched across parts by their position, not by their number attribute: the
        // third <measure> of each part shares bar 2.
        for (const pugi::xml_node measure : node.children("measure")) {
            const Status read = reader.Measure(measure, index++);
            if (!read) return read.failure();
        }
    }
    if (score.parts.empty()) return source.At(root, "a <part>");
    return score;
}

}  // namespace exporter::musicxml
