#include "export/abc_play.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "export/keys.h"

namespace exporter::abc {
namespace {

constexpr double kSameKey = 1e-9;     // semitones
constexpr double kSameMoment = 1e-9;  // whole notes
constexpr int kPassesWithoutEndings = 2;

// A note in whole notes from the voice's start.
struct Placed {
    double start = 0;
    double end = 0;
    double key = 0;
    bool tied = false;
};

struct TempoAt {
    double at = 0;  // whole notes from the start
    double whole_s = 0;
};

struct Walked {
    std::vector<Placed> notes;
    std::vector<TempoAt> tempos;
    double end = 0;
    std::size_t repeats = 0;
    bool too_many = false;  // notes past kMostNotes, left out
};

int HighestEnding(const Item& item) {
    const Bar* bar = std::get_if<Bar>(&item);
    return bar == nullptr || bar->endings == 0 ? 0 : 64 - std::countl_zero(bar->endings);
}

bool StartsSection(const Item& item) {
    const Bar* bar = std::get_if<Bar>(&item);
    return std::holds_alternative<Part>(item) || (bar != nullptr && bar->repeat_start);
}

// For each item, the highest ending from it to the next |: or part, which the section starting
// there is played as often as.
std::vector<int> PassesFrom(const std::vector<Item>& items) {
    std::vector<int> passes(items.size() + 1, kPassesWithoutEndings);
    for (std::size_t i = items.size(); i-- > 0;) {
        passes[i] = StartsSection(items[i]) ? kPassesWithoutEndings
                                            : std::max(passes[i + 1], HighestEnding(items[i]));
    }
    return passes;
}

// The notes of one voice in the order they sound, placed in time.
class Walk {
public:
    explicit Walk(Walked& walked) : walked_(walked) {}

    void Sound(const Note& note) {
        std::vector<Placed>& notes = walked_.notes;
        if (note.key && !notes.empty() && notes.back().tied &&
            std::abs(notes.back().key - *note.key) < kSameKey &&
            std::abs(notes.back().end - at_) < kSameMoment) {
            notes.back().end = at_ + note.length;
            notes.back().tied = note.tied;
        } else if (note.key && notes.size() < kMostNotes) {
            notes.push_back({at_, at_ + note.length, *note.key, note.tied});
        } else if (note.key) {
            walked_.too_many = true;
        }
        at_ += note.length;
        walked_.end = std::max(walked_.end, at_);
    }
    void Change(const Tempo& tempo) { walked_.tempos.push_back({at_, tempo.whole_s}); }
    void Overlay() {
        overlaid_end_ = std::max(overlaid_end_, at_);
        at_ = bar_start_;
    }
    void NewBar() {
        if (overlaid_end_ >= 0) at_ = overlaid_end_;
        overlaid_end_ = kNoOverlay;
        bar_start_ = at_;
    }

private:
    static constexpr double kNoOverlay = -1;
    Walked& walked_;
    double at_ = 0;
    double bar_start_ = 0;
    double overlaid_end_ = kNoOverlay;  // where the bar's first voice ended, after a '&'
};

// The items from `begin` to `end`, their repeats played out.
void WalkSection(const std::vector<Item>& items, const std::vector<int>& passes, std::size_t begin,
                 std::size_t end, Walk& walk, Walked& walked) {
    std::size_t section = begin;
    int pass = 1;
    int ending_pass = 0;    // the pass of the section just played out, for its endings; 0 for none
    bool skipping = false;  // an ending of another pass
    for (std::size_t next = begin; next < end && !walked.too_many;) {
        const std::size_t i = next++;
        const Bar* bar = std::get_if<Bar>(&items[i]);
        if (bar == nullptr) {
            if (skipping) continue;
            if (const Note* note = std::get_if<Note>(&items[i])) {
                walk.Sound(*note);
                ending_pass = 0;
            } else if (const Tempo* tempo = std::get_if<Tempo>(&items[i])) {
                walk.Change(*tempo);
            } else if (std::holds_alternative<Overlay>(items[i])) {
                walk.Overlay();
            }
            continue;
        }
        if (!skipping) walk.NewBar();
        if (bar->repeat_end && !skipping && pass < passes[section]) {
            ++pass;
            ++walked.repeats;
            next = section;
            continue;
        }
        if (bar->repeat_end || bar->repeat_start) {
            ending_pass = bar->repeat_start ? 0 : pass;
            pass = 1;
            section = i + 1;
            skipping = false;
        }
        if (bar->endings != 0) {
            const int played = ending_pass > 0 ? ending_pass : pass;
            skipping = played > kMostEndings || (bar->endings >> (played - 1) & 1) == 0;
        } else if (bar->closes) {
            skipping = false;
        }
    }
}

// A voice as it sounds: where the tune gives an order of parts, what comes before the first
// part, then each part of the order, each its own section.
Walked WalkVoice(const std::vector<Item>& items, const std::string& order) {
    Walked walked;
    Walk walk(walked);
    const std::vector<int> passes = PassesFrom(items);
    if (order.empty()) {
        WalkSection(items, passes, 0, items.size(), walk, walked);
        return walked;
    }
    std::vector<std::size_t> starts;  // of each part, and the end
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::holds_alternative<Part>(items[i])) starts.push_back(i);
    }
    starts.push_back(items.size());
    WalkSection(items, passes, 0, starts.front(), walk, walked);
    for (const char label : order) {
        for (std::size_t part = 0; part + 1 < starts.size(); ++part) {
            if (std::get<Part>(items[starts[part]]).label != label) continue;
            WalkSection(items, passes, starts[part] + 1, starts[part + 1], walk, walked);
            break;
        }
    }
    return walked;
}

// Whole notes from the start to seconds, by the tempo changes of every voice.
class Clock {
public:
    Clock(double whole_s, std::vector<TempoAt> tempos) : tempos_(std::move(tempos)) {
        std::stable_sort(tempos_.begin(), tempos_.end(),
                         [](const TempoAt& a, const TempoAt& b) { return a.at < b.at; });
        tempos_.insert(tempos_.begin(), TempoAt{0, whole_s});
        seconds_.push_back(0);
        for (std::size_t i = 1; i < tempos_.size(); ++i) {
            seconds_.push_back(seconds_.back() +
                               (tempos_[i].at - tempos_[i - 1].at) * tempos_[i - 1].whole_s);
        }
    }
    double SecondsAt(double at) const {
        // The last change at or before `at`: of several at one moment, the last takes.
        const auto after = std::upper_bound(tempos_.begin(), tempos_.end(), at,
                                            [](double x, const TempoAt& t) { return x < t.at; });
        const auto i = static_cast<std::size_t>(after - tempos_.begin()) - 1;
        return seconds_[i] + (at - tempos_[i].at) * tempos_[i].whole_s;
    }

private:
    std::vector<TempoAt> tempos_;
    std::vector<double> seconds_;
};

}  // namespace

Result<Performance> Perform(const Tune& tune, const std::vector<std::size_t>& voices) {
    std::vector<Walked> walked;
    std::vector<TempoAt> tempos;
    for (const Voice& voice : tune.voices) {
        walked.push_back(WalkVoice(voice.items, tune.part_order));
        tempos.insert(tempos.end(), walked.back().tempos.begin(), walked.back().tempos.end());
    }
    const Clock clock(tune.whole_s, std::move(tempos));
    Performance performance;
    double end = 0;
    for (std::size_t part = 0; part < voices.size(); ++part) {
        const Walked& voice = walked[voices[part]];
        if (voice.too_many || performance.notes.size() + voice.notes.size() > kMostNotes) {
            return Failure{
                0,
                {},
                "more than " + std::to_string(kMostNotes) + " notes with the repeats played out",
                false};
        }
        for (const Placed& note : voice.notes) {
            const double start_s = clock.SecondsAt(note.start);
            const double end_s = clock.SecondsAt(note.end);
            if (end_s > start_s)
                performance.notes.push_back({start_s, end_s, KeyHz(note.key), part});
        }
        end = std::max(end, voice.end);
        performance.repeats = std::max(performance.repeats, voice.repeats);
    }
    std::stable_sort(
        performance.notes.begin(), performance.notes.end(),
        [](const MelodyNote& a, const MelodyNote& b) { return a.start_s < b.start_s; });
    performance.end_s = clock.SecondsAt(end);
    if (!(performance.end_s <= kLongestSeconds)) {
        return Failure{0, {}, "a tune that lasts more than 100 days", false};
    }
    return performance;
}

}  // namespace exporter::abc
