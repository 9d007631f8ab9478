// The pitch of a song's tones: equal-tempered keys, numbered as MIDI numbers them (A4 = 69 =
// 440 Hz), what the speaker sounds for a tone, and the tone that sounds nearest a pitch. What
// an import chooses a note's tone by, what a transposition moves a tone by, and what the
// formats of notes write a tone as.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/hardware.h"

namespace song {

// Below this a pitch has no tone of its own: a tone of 18 Hz or less sounds nothing new.
inline constexpr double kLowestPitchHz = platform::kSpeakerSilentMaxHz + 0.5;

// A fractional key is a key bent by that many semitones.
double KeyHz(double key);
double KeyOf(double hz);
// 1193181 / (1193181 div hz): what the speaker sounds for a tone above 18 Hz.
double SpeakerPitchOf(std::uint16_t hz);
// The tone (19 to 65535 Hz) whose pitch on the speaker lies nearest `hz`, a pitch too low for
// the speaker moved up by octaves; none for a pitch above the highest the speaker sounds.
std::optional<std::uint16_t> SpeakerToneOf(double hz);
// Whether the speaker sounds `hz` as a pitch of its own: from 19 Hz to its highest.
bool IsSpeakerPitch(double hz);
// A key by its name and octave, C4 the middle C: "C#4", "A-1".
std::string KeyName(long key);

}  // namespace song
