// The codes of the keys the program acts on, as the keyboard service delivers them: an
// ordinary key as its character code, an extended key as 0 and then its second code.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kSpace = 32;
inline constexpr std::uint8_t kCtrlY = 25;
inline constexpr std::uint8_t kCtrlZ = 26;

// Second codes of extended keys.
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kF4 = 62;
inline constexpr std::uint8_t kAlt1 = 120;
inline constexpr std::uint8_t kAlt6 = 125;

}  // namespace platform
