#include "export/melody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/hardware.h"
#include "song/pitch.h"

namespace exporter {
namespace {

// Times put on the grid are compared with this much room for the rounding of seconds.
constexpr double kSlack = 1e-9;

double Origin(const std::vector<MelodyNote>& notes) {
    double origin = std::numeric_limits<double>::infinity();
    for (const MelodyNote& note : notes) origin = std::min(origin, note.start_s);
    return origin;
}

struct GridNote {
    long long first;  // the first step it sounds in
    long long end;    // the step after its last
};

GridNote OnGrid(const MelodyNote& note, double origin, double step_s) {
    return {std::llround((note.start_s - origin) / step_s),
            std::llround((note.end_s - origin) / step_s)};
}

// Every note keeps at least one step, and its start, its end and its length lie within
// `tolerance_s` of what they were.
bool Fits(const std::vector<MelodyNote>& notes, double origin, std::uint16_t delay_ms,
          double tolerance_s) {
    const double step_s = delay_ms / 1000.0;
    const double tolerance = tolerance_s / step_s + kSlack;
    for (const MelodyNote& note : notes) {
        const GridNote grid = OnGrid(note, origin, step_s);
        const double start = (note.start_s - origin) / step_s;
        const double end = (note.end_s - origin) / step_s;
        if (grid.end - grid.first < 1) return false;
        if (std::abs(start - static_cast<double>(grid.first)) > tolerance ||
            std::abs(end - static_cast<double>(grid.end)) > tolerance ||
            std::abs(end - start - static_cast<double>(grid.end - grid.first)) > tolerance) {
            return false;
        }
    }
    return true;
}

struct Placed {
    GridNote grid;
    double hz;
    std::uint16_t tone;
    std::size_t part;
};

// The notes on the grid that sound for a step or more; the others counted in `steps`.
std::vector<Placed> Place(const std::vector<MelodyNote>& notes, double origin, double step_s,
                          MelodySteps& steps) {
    std::vector<Placed> placed;
    for (const MelodyNote& note : notes) {
        if (note.hz < song::kLowestPitchHz) ++steps.moved_up;
        const auto tone = SpeakerToneOf(note.hz);
        if (!tone) {
            ++steps.dropped;
            continue;
        }
        const GridNote grid = OnGrid(note, origin, step_s);
        if (grid.end <= grid.first) {  // between two step starts: no step sounds it
            ++steps.too_short;
            continue;
        }
        placed.push_back({grid, note.hz, *tone, note.part});
    }
    return placed;
}

// A note followed at once by another of its tone gives its last step to a rest, where it has
// more than one.
void Separate(const std::vector<const Placed*>& highest, MelodySteps& steps) {
    for (std::size_t k = 1; k < highest.size(); ++k) {
        const Placed* before = highest[k - 1];
        const Placed* now = highest[k];
        if (before == nullptr || now == nullptr || before == now || before->tone != now->tone ||
            now->grid.first != static_cast<long long>(k)) {
            continue;
        }
        if (k >= 2 && highest[k - 2] == before) {
            steps.tones[k - 1] = song::kRestHz;
            ++steps.separated;
        } else {
            ++steps.merged;
        }
    }
}

}  // namespace

std::uint16_t FittingDelayMs(const std::vector<MelodyNote>& notes) {
    if (notes.empty()) return kShortestFittingDelayMs;
    double shortest_s = std::numeric_limits<double>::infinity();
    for (const MelodyNote& note : notes) {
        shortest_s = std::min(shortest_s, note.end_s - note.start_s);
    }
    // A note shorter than half a step keeps none of its length within half a step.
    const double longest = std::min(65535.0, std::floor(2000.0 * shortest_s + kSlack));
    const double origin = Origin(notes);
    // The tightest fit first: a melody written on a beat of whole milliseconds finds that beat
    // exactly, one on another beat the step nearest it, and a played one, whose notes stray
    // from any beat, still a step near its own. 0 stands for half a millisecond.
    for (const double steps : {0.0, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2}) {
        for (auto delay_ms = static_cast<int>(longest); delay_ms >= kShortestFittingDelayMs;
             --delay_ms) {
            const double tolerance_s = steps == 0.0 ? 0.0005 : steps * delay_ms / 1000.0;
            if (Fits(notes, origin, static_cast<std::uint16_t>(delay_ms), tolerance_s)) {
                return static_cast<std::uint16_t>(delay_ms);
            }
        }
    }
    return kShortestFittingDelayMs;
}

namespace {

// What must be whole beats: each note's start from the melody's beginning and its length, and
// the melody's end.
std::vector<double> Spans(const Melody& melody) {
    const double origin = melody.begin_s.value_or(Origin(melody.notes));
    std::vector<double> spans;
    for (const MelodyNote& note : melody.notes) {
        spans.push_back(note.start_s - origin);
        spans.push_back(note.end_s - note.start_s);
    }
    if (melody.end_s) spans.push_back(*melody.end_s - origin);
    return spans;
}

bool AllWhole(const std::vector<double>& spans, double beat_s) {
    constexpr double kWithin = 0.01;
    return std::all_of(spans.begin(), spans.end(), [beat_s](double span) {
        const double beats = span / beat_s;
        return std::abs(beats - std::round(beats)) <= kWithin + kSlack;
    });
}

}  // namespace

bool IsOnBeat(const Melody& melody, double beat_s) {
    return beat_s > 0.0 && AllWhole(Spans(melody), beat_s);
}

std::optional<double> BeatOf(const Melody& melody) {
    if (melody.notes.empty()) return std::nullopt;
    double shortest = std::numeric_limits<double>::infinity();
    for (const MelodyNote& note : melody.notes) {
        shortest = std::min(shortest, note.end_s - note.start_s);
    }
    // Whole beats make the shortest note a whole number of them: the longest beat is its
    // length divided by the fewest.
    constexpr double kShortestBeatS = 0.0095;
    const std::vector<double> spans = Spans(melody);
    for (int parts = 1; shortest / parts >= kShortestBeatS; ++parts) {
        if (AllWhole(spans, shortest / parts)) return shortest / parts;
    }
    return std::nullopt;
}

Grid GridOf(const Melody& melody, std::uint16_t delay_ms) {
    const double origin = melody.begin_s.value_or(Origin(melody.notes));
    return {delay_ms / 1000.0, origin, melody.end_s.value_or(origin), delay_ms};
}

Grid BeatGrid(const Melody& melody, double beat_s) {
    // A beat of 37.5 ms in doubles may lie a hair below it: it sounds in steps of 38.
    const double delay_ms = std::clamp(std::floor(beat_s * 1000.0 + 0.5 + 1e-9), 1.0, 65535.0);
    Grid grid = GridOf(melody, static_cast<std::uint16_t>(delay_ms));
    grid.step_s = beat_s;
    return grid;
}

MelodySteps StepsOf(const std::vector<MelodyNote>& notes, std::uint16_t delay_ms,
                    std::size_t most) {
    if (notes.empty()) return {};
    const double origin = Origin(notes);
    return StepsOn(notes, {delay_ms / 1000.0, origin, origin, delay_ms}, false, most);
}

MelodySteps StepsOn(const std::vector<MelodyNote>& notes, const Grid& grid, bool separate,
                    std::size_t most) {
    MelodySteps steps;
    if (notes.empty() || !(grid.step_s > 0.0)) return steps;
    std::vector<Placed> placed = Place(notes, grid.origin_s, grid.step_s, steps);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.grid.first < b.grid.first; });
    long long end = placed.empty() ? 0 : std::llround((grid.end_s - grid.origin_s) / grid.step_s);
    for (const Placed& note : placed) end = std::max(end, note.grid.end);
    steps.all = static_cast<std::size_t>(end);
    const auto kept = static_cast<long long>(std::min(steps.all, most));
    std::vector<const Placed*> highest(static_cast<std::size_t>(kept), nullptr);
    for (const Placed& note : placed) {
        for (long long k = note.grid.first; k < std::min(note.grid.end, kept); ++k) {
            const Placed*& at = highest[static_cast<std::size_t>(k)];
            if (at == nullptr || note.hz > at->hz) at = &note;
        }
    }
    steps.tones.assign(highest.size(), song::kRestHz);
    std::vector<std::size_t> sounded_by_part;
    for (std::size_t k = 0; k < highest.size(); ++k) {
        if (highest[k] == nullptr) continue;
        steps.tones[k] = highest[k]->tone;
        const std::size_t part = highest[k]->part;
        if (part >= sounded_by_part.size()) sounded_by_part.resize(part + 1);
        ++sounded_by_part[part];
    }
    if (separate) Separate(highest, steps);
    steps.main_part = static_cast<std::size_t>(
        std::max_element(sounded_by_part.begin(), sounded_by_part.end()) - sounded_by_part.begin());
    return steps;
}

}  // namespace exporter
