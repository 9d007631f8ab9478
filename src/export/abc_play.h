// An ABC tune as it sounds: each voice's repeats played out, its tied notes joined, its notes
// laid in time by the tempo of all voices together.
#pragma once

#include <cstddef>
#include <vector>

#include "core/result.h"
#include "export/abc_tune.h"
#include "export/melody.h"

namespace exporter::abc {

// A tune of more notes than this, its repeats played out, or lasting longer, is refused.
inline constexpr std::size_t kMostNotes = 1'000'000;
inline constexpr double kLongestSeconds = 100 * 24 * 3600.0;  // 100 days

struct Performance {
    std::vector<MelodyNote> notes;  // by their starts; part i is voices[i]
    double end_s = 0;               // where the longest voice ends, its rests and all
    std::size_t repeats = 0;        // the sections played again, of the voice with the most
};

// Repeats: |: to :| (or from the start, or from the last :| played out), :: as both, and
// endings [1 |2 :|2 [1,3 [1-3, a section played as often as its highest ending says (twice
// without). A tie joins a note to the next one of the same key straight after it. Tempo changes
// in any voice hold for all from where they stand.
Result<Performance> Perform(const Tune& tune, const std::vector<std::size_t>& voices);

}  // namespace exporter::abc
