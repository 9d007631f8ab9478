// The speaker and the timer.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A step that sounds above hearing: the rest a song can hold, where a tone of 18 Hz or less
// would let the tone before it sound on. Every tone from kLowestRestHz up is a rest to the
// formats that have rests, and silence to the PC speaker.
inline constexpr std::uint16_t kRestHz = 30000;
inline constexpr std::uint16_t kLowestRestHz = 20000;
constexpr bool IsRest(std::uint16_t hz) { return hz >= kLowestRestHz; }

// hz <= 18 changes nothing; otherwise the speaker sounds 1193181 / (1193181 div hz) Hz at once,
// replacing a sounding tone without a gap.
void StartTone(std::uint16_t hz);
void StopTone();
// Returns after delay_ms; keys pressed meanwhile stay queued.
void WaitMs(std::uint16_t delay_ms);

// What sounds the tones: the sound card, the PC speaker's input device (`device`, or the one
// the system has), or the controlling virtual console's speaker.
struct SpeakerOutput {
    enum class Kind { Card, Pcspkr, Console };
    Kind kind = Kind::Card;
    std::string device;
};
// Before the first tone. A speaker that cannot be opened leaves the card, after a line on the
// console's error stream that says why; where a backend has only its own speaker, it keeps it.
void ChooseSpeaker(const SpeakerOutput& output);
// The chosen speaker stopped taking tones: it said so in a line on the console's error stream
// and the tones stay silent from then on.
bool SpeakerLost();

}  // namespace platform
