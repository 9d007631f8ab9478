// The song as a value of its own: six information texts, the delay of each step and the
// tones, whatever the song came from or goes to. The program's state holds the texts and the
// delay of the song being made; every format a song is read from or written to speaks this.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "platform/speaker.h"

namespace song {

// Artist, song title, year, rights, type of song, notes.
inline constexpr int kInfoTexts = 6;
// The delay of a song that gives none: the program's own at start.
inline constexpr std::uint16_t kDefaultDelayMs = 100;

// The rest a song can hold, as the speaker has it.
using platform::IsRest;
using platform::kLowestRestHz;
using platform::kRestHz;

struct Song {
    std::array<Text, kInfoTexts> info;
    std::uint16_t delay_ms = kDefaultDelayMs;
    // Hz, one a step; a tone of 18 Hz or less lets the tone before it sound on.
    std::vector<std::uint16_t> tones;

    friend bool operator==(const Song&, const Song&) = default;
};

// What a playback sounds: each tone for the delay.
struct SongSteps {
    std::uint16_t delay_ms = 0;
    std::vector<std::uint16_t> tones;  // never empty
};
// A song without tones still plays one silent step, as its playback reads one.
SongSteps PlaybackSteps(const Song& song);

// The song file of a file name: the name followed by ".raw".
Text SongFileName(const Text& name);

}  // namespace song
