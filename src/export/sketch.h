// Songs for a buzzer on a microcontroller: an Arduino sketch that plays the song once with
// tone(), and the same notes as a plain C header for any other. A note is a run of one tone,
// {Hz, ms}, Hz 0 a rest, so that a player needs no more than the two numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/song.h"

namespace exporter {

// tone() on an Uno's 8-bit timer, its prescaler at most 1024, sounds nothing lower.
inline constexpr int kLowestUnoToneHz = 31;

struct BuzzerNote {
    std::uint16_t hz = 0;  // 0 for a rest
    std::uint16_t ms = 0;
};
// The runs of the song's playback, a rest for the silent steps before the first tone; a run
// longer than 65535 ms is notes of the same Hz, which a player sounds on.
std::vector<BuzzerNote> BuzzerNotesOf(const song::Song& song);
// The runs whose tone lies below kLowestUnoToneHz.
int TonesBelowUno(const song::Song& song);

// An .ino sketch: the notes in flash memory, played once from setup() on kBuzzerPin.
std::string ArduinoSketchOf(const song::Song& song);
// A C header, its identifiers made of the file's name (`dir/Jarni.h`: JARNI_H, jarni_notes,
// JARNI_NOTE_COUNT, and JARNI_FLASH for PROGMEM or the like).
std::string CHeaderOf(const song::Song& song, std::string_view file_name);

}  // namespace exporter
