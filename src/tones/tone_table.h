// The pitch step and the tone table made from it: the small letter number k (a = 0 to z = 25)
// sounds k x the step in Hz, its capital twice that. Every sum wraps within 16 bits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tones {

inline constexpr int kLetterCount = 26;

// Hz of each letter, 'A' first.
using ToneTable = std::array<std::uint16_t, kLetterCount>;

ToneTable BuildToneTable(std::uint16_t pitch_step);
// The entry of a capital letter 'A' to 'Z'.
inline std::uint16_t ToneOf(const ToneTable& table, char capital) {
    return table[static_cast<std::size_t>(capital - 'A')];
}

// The step after one of the pitch keys: a digit sets 100 x the digit, "+" and "-" add and take
// 1, "*" and "/" 500.
std::uint16_t PitchStepAfterKey(std::uint16_t step, std::uint8_t code);

// The tone a key code sounds: a to z their letter's entry, A to Z twice that; none for any
// other code.
std::optional<std::uint16_t> ToneOfKey(const ToneTable& table, std::uint8_t code);
// The key code of the letter that sounds `hz`, a small letter before a capital, a lower letter
// before a higher; none where no letter does.
std::optional<std::uint8_t> KeyOfTone(const ToneTable& table, std::uint16_t hz);

}  // namespace tones
