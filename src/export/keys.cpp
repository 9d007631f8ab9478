#include "export/keys.h"

#include <algorithm>
#include <cmath>

#include "platform/hardware.h"

namespace exporter {

std::vector<Run> RunsOf(const song::Song& song) {
    std::vector<Run> runs;
    for (const std::uint16_t tone : song.tones) {
        if (tone <= platform::kSpeakerSilentMaxHz) {  // the sound before goes on
            if (runs.empty()) runs.push_back({std::nullopt, 0});
            ++runs.back().steps;
            continue;
        }
        const std::optional<std::uint16_t> sound =
            song::IsRest(tone) ? std::nullopt : std::optional<std::uint16_t>(tone);
        if (runs.empty() || runs.back().tone != sound) runs.push_back({sound, 0});
        ++runs.back().steps;
    }
    return runs;
}

KeyedNotes KeyedNotesOf(const song::Song& song, int lowest_key, int highest_key) {
    KeyedNotes result;
    for (const Run& run : RunsOf(song)) {
        int key = kRestKey;
        bool moved = false;
        if (run.tone) {
            const double pitch = SpeakerPitchOf(*run.tone);
            key = static_cast<int>(std::lround(KeyOf(pitch)));
            result.largest_error_cents = std::max(result.largest_error_cents,
                                                  std::abs(1200.0 * std::log2(pitch / KeyHz(key))));
            for (; key < lowest_key; key += 12) moved = true;
            for (; key > highest_key; key -= 12) moved = true;
        }
        if (!result.notes.empty() && result.notes.back().key == key) {
            result.notes.back().steps += run.steps;
            continue;  // counted with the note it joins
        }
        result.notes.push_back({key, run.steps});
        if (moved) ++result.moved_by_octaves;
    }
    return result;
}

}  // namespace exporter
