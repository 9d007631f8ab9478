/*
 * Walks a tune's text line by line and turns it into a Tune. Lines up to and including K: are
 * header fields, which gather in header settings shared by all voices; after that, field lines
 * change the voice being read and the rest goes to Music as notes. K: is the hinge: once it is
 * read, StartMusic settles what the header left open and copies its settings to each voice. Voices
 * are made on first mention, and their ids, items and reading states lie in three vectors under
 * one index. The first failure ends the reading.
 */
#include "export/abc_tune.h"

#include <algorithm>

#include "export/abc_reader.h"
#include "export/broken_input.h"

namespace exporter::abc {
namespace {

constexpr double kSecondsAMinute = 60.0;

bool IsNoteLetter(char ch) { return (ch >= 'A' && ch <= 'G') || (ch >= 'a' && ch <= 'g'); }
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// A field's line: a letter (or + for the one before) and ':'. Among the music, a note or rest
// and a ':' (A:| or z:|) is music.
bool IsFieldLine(std::string_view line, bool in_music) {
    if (line.size() < 2 || line[1] != ':' || !(IsLetter(line[0]) || line[0] == '+')) {
        return false;
    }
    // The header has no notes, so there C: is a field; in the music the same two characters are a
    // note before a bar line.
    return !in_music ||
           !(IsNoteLetter(line[0]) || line[0] == 'x' || line[0] == 'y' || line[0] == 'z');
}

// The seconds a whole note lasts at a tempo, its beat counted in `unit` where it is in units.
double WholeSeconds(const TempoMark& mark, double unit) {
    // 1/4=120 gives 60 / 120 / 0.25 = 2 seconds. A beat of one unit at 120, the unit being 1/8,
    // gives 60 / 120 / 0.125 = 4.
    const double beat = mark.in_units ? mark.beat * unit : mark.beat;
    return kSecondsAMinute / mark.per_minute / beat;
}

}  // namespace

Result<Tune> ReadTune(std::string_view text, std::size_t begin, std::size_t end) {
    return TuneReader(text).Read(begin, end);
}

Result<Tune> TuneReader::Read(std::size_t begin, std::size_t end) {
    bool in_music = false;
    for (std::size_t line_begin = begin; line_begin < end;) {
        std::size_t line_end = std::min(text_.find('\n', line_begin), end);
        // Taken before a '\r' is cut off, so that it still steps over the '\n'. On a last line
        // without one it is end + 1, which ends the loop.
        const std::size_t next = line_end + 1;
        if (line_end > line_begin && text_[line_end - 1] == '\r') --line_end;
        const std::string_view line = text_.substr(line_begin, line_end - line_begin);
        if (line.starts_with('%')) {
            line_begin = next;
            continue;  // a comment, or a directive (%%) to another program
        }
        if (IsFieldLine(line, in_music)) {
            const Value value{text_, line_begin + 2, CommentAt(text_, line_begin + 2, line_end)};
            Status read = in_music ? MusicField(line[0], value) : HeaderField(line[0], value);
            if (!read) return read.failure();
            if (!in_music && line[0] == 'K') {
                in_music = true;
                StartMusic();
            }
        } else if (!in_music) {
            // A blank line in the header ends here too, since it is no field.
            return BrokenInText(text_, line_begin, "the key (K:) before the music");
        } else if (Status read = Music(Value{text_, line_begin, line_end}); !read) {
            return read.failure();
        }
        line_begin = next;
    }
    if (!in_music) return BrokenInText(text_, end, "the key (K:) to end the tune's header");
    return std::move(tune_);
}

Status TuneReader::HeaderField(char letter, const Value& value) {
    if (letter == '+') {
        if (continued_ != nullptr) *continued_ += " " + TextOf(value);
        return Done{};
    }
    // Any field but +: ends the continuation, so a +: after a second T: is dropped rather than
    // added to the first title.
    continued_ = nullptr;
    if (letter == 'T' || letter == 'C') {
        std::string& text = letter == 'T' ? tune_.title : tune_.composer;
        if (text.empty()) {
            text = TextOf(value);
            continued_ = &text;
        }
    } else if (letter == 'M') {
        const auto meter = ReadMeter(value);
        if (!meter) return meter.failure();
        header_.meter = *meter;
    } else if (letter == 'L') {
        const auto unit = ReadUnit(value);
        if (!unit) return unit.failure();
        header_.unit = *unit;
        unit_given_ = true;
    } else if (letter == 'Q') {
        const auto tempo = ReadTempo(value);
        if (!tempo) return tempo.failure();
        // A Q: that yields no tempo leaves an earlier one standing. The mark is kept unconverted,
        // as an L: further down may still change the unit it counts in.
        if (*tempo) tempo_ = *tempo;
    } else if (letter == 'K') {
        const auto key = ReadKey(value, Key{});
        if (!key) return key.failure();
        header_.key = *key;
    } else if (letter == 'V') {
        // Called to fix the voice's place in the order; the state it gets here is overwritten in
        // StartMusic, so header fields after the V: count for it too.
        VoiceOf(ReadVoice(value));
    } else if (letter == 'P') {
        auto order = ReadPartOrder(value);
        if (!order) return order.failure();
        tune_.part_order = std::move(*order);
    }
    return Done{};
}

void TuneReader::StartMusic() {
    // The unit comes first because the tempo may be counted in it.
    if (!unit_given_) header_.unit = DefaultUnit(header_.meter);
    if (tempo_) tune_.whole_s = WholeSeconds(*tempo_, header_.unit);
    for (VoiceState& state : states_) state = header_;
    if (!tune_.voices.empty()) voice_ = 0;  // the music starts in the first voice defined
}

Status TuneReader::MusicField(char letter, const Value& value) {
    if (letter == 'K') {
        const auto key = ReadKey(value, State().key);
        if (!key) return key.failure();
        State().key = *key;
    } else if (letter == 'L') {
        const auto unit = ReadUnit(value);
        if (!unit) return unit.failure();
        State().unit = *unit;
    } else if (letter == 'M') {
        const auto meter = ReadMeter(value);
        if (!meter) return meter.failure();
        State().meter = *meter;
    } else if (letter == 'Q') {
        const auto tempo = ReadTempo(value);
        if (!tempo) return tempo.failure();
        // Turned into seconds with the unit of the voice it stands in; a later L: does not alter
        // it.
        if (*tempo) Items().push_back(Tempo{WholeSeconds(**tempo, State().unit)});
    } else if (letter == 'V') {
        voice_ = VoiceOf(ReadVoice(value));
    } else if (letter == 'P') {
        // A part starts at once in every voice, and in those that come in later.
        const std::size_t at = value.SkipSpaces(value.begin);
        if (at == value.end) return Done{};
        part_ = value.text[at];
        // With no voice made yet this adds nothing; VoiceOf then gives the first one the part from
        // part_.
        for (Voice& voice : tune_.voices) voice.items.push_back(Part{*part_});
    }
    return Done{};
}

// A known id gets its old index, and a name given with it again is ignored. A new voice grows all
// three vectors together, which may move their elements: references from State() or Items() must
// not be held across this call.
std::size_t TuneReader::VoiceOf(const VoiceField& field) {
    const auto known = std::find(voice_ids_.begin(), voice_ids_.end(), field.id);
    if (known != voice_ids_.end()) return static_cast<std::size_t>(known - voice_ids_.begin());
    voice_ids_.push_back(field.id);
    tune_.voices.push_back({field.name, {}});
    if (part_) tune_.voices.back().items.push_back(Part{*part_});
    states_.push_back(header_);
    return tune_.voices.size() - 1;
}

std::size_t TuneReader::Current() {
    if (!voice_) voice_ = VoiceOf({});
    return *voice_;
}

}  // namespace exporter::abc
