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
std::vector<Placed> Place(const std::vector<MelodyNote>& notes, double step_s, MelodySteps& steps) {
    const double origin = Origin(notes);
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

MelodySteps StepsOf(const std::vector<MelodyNote>& notes, std::uint16_t delay_ms,
                    std::size_t most) {
    MelodySteps steps;
    if (notes.empty() || delay_ms == 0) return steps;
    std::vector<Placed> placed = Place(notes, delay_ms / 1000.0, steps);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.grid.first < b.grid.first; });
    long long end = 0;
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
    steps.main_part = static_cast<std::size_t>(
        std::max_element(sounded_by_part.begin(), sounded_by_part.end()) - sounded_by_part.begin());
    return steps;
}

}  // namespace exporter
