#include "soak/speaker_pitch.h"

#include <algorithm>
#include <cmath>

namespace soak {
namespace {

constexpr std::uint16_t kLowestRestHz = 20000;  // every tone from here up is a rest
constexpr std::uint16_t kSilentMaxHz = 18;
constexpr std::uint32_t kLowestTone = kSilentMaxHz + 1;
constexpr std::uint32_t kHighestTone = 65535;
constexpr std::uint32_t kTimerHz = 1193181;  // the speaker sounds kTimerHz / (kTimerHz div hz)

// What the speaker sounds for a tone of 19 Hz or more.
double Sounded(std::uint32_t hz) { return static_cast<double>(kTimerHz) / (kTimerHz / hz); }

// The tone whose sound lies nearest `pitch`; of the tones that sound alike, the one nearest it.
std::uint16_t NearestTone(double pitch) {
    // The sound rises with the tone: the lowest tone that sounds at the pitch or above.
    std::uint32_t low = kLowestTone;
    std::uint32_t high = kHighestTone + 1;
    while (low < high) {
        const std::uint32_t mid = (low + high) / 2;
        if (Sounded(mid) >= pitch) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    std::uint32_t best = std::min(low, kHighestTone);
    const auto off = [pitch](std::uint32_t hz) { return std::abs(Sounded(hz) - pitch); };
    if (low > kLowestTone && (low > kHighestTone || off(low - 1) < off(low))) best = low - 1;
    const std::uint32_t divisor = kTimerHz / best;
    const double lowest = std::max(kLowestTone, kTimerHz / (divisor + 1) + 1);
    const double highest = std::min(kHighestTone, kTimerHz / divisor);
    return static_cast<std::uint16_t>(std::clamp(std::round(Sounded(best)), lowest, highest));
}

}  // namespace

std::optional<std::uint16_t> TransposedTone(std::uint16_t hz, int semitones) {
    if (hz <= kSilentMaxHz || hz >= kLowestRestHz) return hz;
    const double pitch = Sounded(hz) * std::exp2(semitones / 12.0);
    if (pitch < kSilentMaxHz + 0.5 || pitch > Sounded(kHighestTone) + 0.5) return std::nullopt;
    return NearestTone(pitch);
}

}  // namespace soak
