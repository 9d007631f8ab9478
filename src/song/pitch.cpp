#include "song/pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/hardware.h"

namespace song {
namespace {

constexpr double kKeyOfA4 = 69.0;
constexpr double kHzOfA4 = 440.0;
constexpr double kClockHz = platform::kTimerClockHz;

// Tone 65535 sounds a little higher: the highest pitch there is.
double HighestPitchHz() { return kClockHz / std::floor(kClockHz / 65535.0); }

}  // namespace

double KeyHz(double key) { return kHzOfA4 * std::exp2((key - kKeyOfA4) / 12.0); }

double KeyOf(double hz) { return kKeyOfA4 + 12.0 * std::log2(hz / kHzOfA4); }

double SpeakerPitchOf(std::uint16_t hz) { return kClockHz / (platform::kTimerClockHz / hz); }

std::string KeyName(long key) {
    static constexpr const char* kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
    const long in_octave = ((key % 12) + 12) % 12;
    return kNames[in_octave] + std::to_string((key - in_octave) / 12 - 1);
}

bool IsSpeakerPitch(double hz) { return hz >= kLowestPitchHz && hz <= HighestPitchHz() + 0.5; }

std::optional<std::uint16_t> SpeakerToneOf(double hz) {
    if (!(hz > 0.0) || hz > HighestPitchHz() + 0.5) return std::nullopt;
    while (hz < kLowestPitchHz) hz *= 2.0;
    // The divisors around the pitch, and those of the whole Hz around it (low tones, whose
    // divisors lie far apart); of the divisors some whole Hz gives, the one whose pitch lies
    // nearest, and of the whole Hz that give it, the one nearest what it sounds, so that a tone
    // and the pitch it sounds name each other.
    // Seven at most, on the stack: an import asks this of every note.
    std::array<double, 7> divisors{};
    std::size_t count = 0;
    const double around = std::floor(kClockHz / hz);
    for (double divisor = std::max(1.0, around - 1); divisor <= around + 2; ++divisor) {
        divisors[count++] = divisor;
    }
    for (const double tone : {std::round(hz) - 1, std::round(hz), std::round(hz) + 1}) {
        if (tone >= kLowestPitchHz) divisors[count++] = std::floor(kClockHz / tone);
    }
    double best_tone = 0.0;
    double best_error = 0.0;
    for (const double divisor : std::span(divisors).first(count)) {
        const double lowest = std::floor(kClockHz / (divisor + 1)) + 1;
        const double highest = std::min(std::floor(kClockHz / divisor), 65535.0);
        if (lowest > highest || highest < kLowestPitchHz) continue;
        const double pitch = kClockHz / divisor;
        const double error = std::abs(pitch - hz);
        if (best_tone == 0.0 || error < best_error) {
            best_tone = std::clamp(std::round(pitch), std::max(lowest, 19.0), highest);
            best_error = error;
        }
    }
    if (best_tone == 0.0) return std::nullopt;
    return static_cast<std::uint16_t>(best_tone);
}

}  // namespace song
