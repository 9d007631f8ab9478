// A score as it plays: its measures in the order of repeats and jumps, the tempo map of every
// part over them, and a part's notes on it.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "export/musicxml_score.h"

namespace exporter::musicxml {
namespace {

// More than any score plays; a few bytes of repeats cannot claim gigabytes.
constexpr std::size_t kMostPlayedMeasures = 100'000;
constexpr std::size_t kMostNotes = 1'000'000;
constexpr double kDefaultTempo = 120;  // quarters a minute
// Closer than any two notes of a score: a tie's notes meet within it.
constexpr double kSameQuarter = 1e-6;
// Of two spellings of one pitch (B#4 and C5, bent alike).
constexpr double kSameKey = 1e-9;

bool Holds(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The measures of the ending that `first` begins.
template <typename Each>
void OfEnding(const std::vector<Bar>& bars, std::size_t first, Each each) {
    for (std::size_t i = first; i < bars.size() && !bars[i].ending.empty(); ++i) {
        if (bars[i].ending_first != first) break;
        each(i);
    }
}

// Whether the ending of bar `i` plays on this pass; after a jump, only an ending that does not
// repeat plays, the last of its repeat.
bool EndingPlays(const std::vector<Bar>& bars, std::size_t i, int pass, bool jumped) {
    if (!jumped) return Holds(bars[i].ending, pass);
    bool repeats = false;
    OfEnding(bars, bars[i].ending_first,
             [&](std::size_t j) { repeats |= bars[j].backward_times > 0; });
    return !repeats;
}

// How often the repeat that ends at the bar plays: as it says, and at least once more than the
// ending it ends numbers ("1, 2" repeats for a third time).
int Times(const Bar& bar) {
    int times = bar.backward_times;
    for (const int number : bar.ending) times = std::max(times, number + 1);
    return times;
}

// The first bar from `from` whose mark `mark` names, else whose mark is any.
std::optional<std::size_t> Marked(const std::vector<Bar>& bars, std::string Bar::*mark,
                                  const std::string& name, std::size_t from) {
    std::optional<std::size_t> any;
    for (std::size_t i = from; i < bars.size(); ++i) {
        if ((bars[i].*mark).empty()) continue;
        if (bars[i].*mark == name) return i;
        if (!any) any = i;
    }
    return any;
}

// Where the end of bar `i` jumps to: back by its da capo or dal segno where it has not yet,
// else on to the coda once a jump was taken.
struct Jump {
    std::size_t to = 0;
    bool back = false;
};
std::optional<Jump> JumpFrom(const std::vector<Bar>& bars, std::size_t i, bool taken, bool jumped) {
    const Bar& bar = bars[i];
    if (!taken && bar.da_capo) return Jump{0, true};
    if (!taken && !bar.dal_segno.empty()) {
        const std::optional<std::size_t> segno = Marked(bars, &Bar::segno, bar.dal_segno, 0);
        if (segno) return Jump{*segno, true};
    }
    if (jumped && !bar.to_coda.empty()) {
        const std::optional<std::size_t> coda = Marked(bars, &Bar::coda, bar.to_coda, i + 1);
        if (coda) return Jump{*coda, false};
    }
    return std::nullopt;
}

// Seconds at each quarter of the timeline: the tempo marks in order, the later of two at once.
class TempoMap {
public:
    void Mark(double at_q, double quarters_per_minute) {
        marks_.push_back({at_q, 0, quarters_per_minute});
    }
    void Build() {
        std::stable_sort(marks_.begin(), marks_.end(),
                         [](const Segment& a, const Segment& b) { return a.at_q < b.at_q; });
        marks_.insert(marks_.begin(), {0, 0, kDefaultTempo});
        for (std::size_t i = 1; i < marks_.size(); ++i) {
            const Segment& before = marks_[i - 1];
            marks_[i].at_s = before.at_s + (marks_[i].at_q - before.at_q) * 60 / before.tempo;
        }
    }
    double Seconds(double at_q) const {
        const auto after =
            std::upper_bound(marks_.begin(), marks_.end(), at_q,
                             [](double q, const Segment& segment) { return q < segment.at_q; });
        const Segment& segment = *std::prev(after);
        return segment.at_s + (at_q - segment.at_q) * 60 / segment.tempo;
    }

private:
    struct Segment {
        double at_q;
        double at_s;
        double tempo;
    };
    std::vector<Segment> marks_;
};

// A part's notes in quarters of the timeline. A tie joins two notes of a key where one ends
// and the other starts, where either says so: a repeat or an ending may put another note than
// the one written next to a tied one, and a player still ties them.
class TiedNotes {
public:
    struct Held {
        double start_q;
        double end_q;
        double key;
        bool tied_on;  // to the next note of its key
    };

    // From here on, only the notes that sound into the measure at `bar_q` may be tied to.
    void Measure(double bar_q) {
        std::erase_if(sounding_, [&](const auto& entry) {
            return notes_[entry.second].end_q < bar_q - kSameQuarter;
        });
    }
    Status Add(const Note& note, double start_q) {
        const auto first = sounding_.lower_bound(note.key - kSameKey);
        const auto last = sounding_.upper_bound(note.key + kSameKey);
        const auto from = std::find_if(first, last, [&](const auto& entry) {
            const Held& before = notes_[entry.second];
            return (note.tie_stop || before.tied_on) &&
                   std::abs(before.end_q - start_q) < kSameQuarter;
        });
        if (from != last) {
            notes_[from->second].end_q = start_q + note.length_q;
            notes_[from->second].tied_on = note.tie_start;
            return Done{};
        }
        if (notes_.size() == kMostNotes) return Failure{0, {}, "more than 1000000 notes", false};
        notes_.push_back({start_q, start_q + note.length_q, note.key, note.tie_start});
        sounding_.emplace(note.key, notes_.size() - 1);
        return Done{};
    }
    const std::vector<Held>& notes() const { return notes_; }

private:
    std::vector<Held> notes_;
    std::multimap<double, std::size_t> sounding_;  // the notes by key
};

}  // namespace

Result<Played> PlayOrder(const std::vector<Bar>& bars) {
    Played played;
    std::vector<bool> taken(bars.size());  // the bar's da capo or dal segno
    std::size_t start = 0;                 // of the repeat that plays
    int pass = 1;
    bool jumped = false;
    std::size_t i = 0;
    while (i < bars.size()) {
        const Bar& bar = bars[i];
        if (bar.forward && i != start) {
            start = i;
            pass = 1;
        }
        if (!bar.ending.empty() && !EndingPlays(bars, i, pass, jumped)) {
            OfEnding(bars, bar.ending_first, [&i](std::size_t j) { i = j + 1; });
            continue;
        }
        if (played.order.size() == kMostPlayedMeasures) {
            return Failure{0, {}, "the repeats play more than 100000 measures", false};
        }
        played.order.push_back(i);
        const bool repeat = bar.backward_times > 0;
        if (repeat && !jumped && pass < Times(bar)) {
            ++pass;
            i = start;
            continue;
        }
        if (repeat || bar.ending_last) {
            start = i + 1;
            pass = 1;
        }
        if (jumped && bar.fine) break;
        if (const std::optional<Jump> jump = JumpFrom(bars, i, taken[i], jumped)) {
            taken[i] = taken[i] || jump->back;
            jumped = true;
            ++played.jumps;
            i = start = jump->to;
            pass = 1;
            continue;
        }
        ++i;
    }
    return played;
}

Result<Timed> TimedPart(const Score& score, std::size_t part, const Played& played) {
    const std::vector<std::vector<Note>>& measures = score.parts[part].measures;
    TempoMap tempos;
    TiedNotes tied;
    Timed timed;
    double bar_q = 0;
    for (const std::size_t index : played.order) {
        const Bar& bar = score.bars[index];
        for (const Tempo& tempo : bar.tempos) {
            tempos.Mark(bar_q + tempo.at_q, tempo.quarters_per_minute);
        }
        timed.tempo_marked |= !bar.tempos.empty();
        std::vector<Note> measure = index < measures.size() ? measures[index] : std::vector<Note>{};
        std::stable_sort(measure.begin(), measure.end(),
                         [](const Note& a, const Note& b) { return a.at_q < b.at_q; });
        tied.Measure(bar_q);
        for (const Note& note : measure) {
            const Status added = tied.Add(note, bar_q + note.at_q);
            if (!added) return added.failure();
        }
        bar_q += bar.length_q;
    }
    tempos.Build();
    for (const TiedNotes::Held& note : tied.notes()) {
        timed.notes.push_back({tempos.Seconds(note.start_q), tempos.Seconds(note.end_q), note.key});
    }
    timed.end_s = tempos.Seconds(bar_q);
    return timed;
}

}  // namespace exporter::musicxml
