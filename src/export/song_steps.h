// What a song sounds like when it is loaded and played at once: the delay the load sets and
// the tones that playback then reads from the working file, one per step.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text.h"

namespace exporter {

struct SongSteps {
    std::uint16_t delay_ms = 0;
    std::vector<std::uint16_t> tones;  // one a step; 18 Hz or less lets the tone before sound on
};

// Loads the song as F3 does right after start-up, into a working copy kept in memory, and reads
// that copy as Space plays it. False when the song cannot be opened.
bool ReadSongSteps(const Text& song_name, SongSteps& steps);

}  // namespace exporter
