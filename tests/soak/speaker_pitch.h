// Tones as the PC speaker sounds them, for the editor's model: a transposition moves what a
// tone sounds, and takes the tone that sounds nearest.
#pragma once

#include <cstdint>
#include <optional>

namespace soak {

// `hz` moved by `semitones`: the tone that sounds nearest the pitch the speaker gave it moved so
// far. Rests and tones of 18 Hz or less stay; none where the pitch leaves what 19 to 65535 Hz
// sound.
std::optional<std::uint16_t> TransposedTone(std::uint16_t hz, int semitones);

}  // namespace soak
