// The keys of a soak run: one press, its readable name, a random mix that keeps recordings,
// saves, loads, playbacks and visits to the editor coming, and key files that a person can read
// and edit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/key_buffer.h"
#include "platform/key_codes.h"

namespace soak {

// One press as the keyboard service delivers it: an ordinary key by its code, an extended
// key as code 0 with its second code, and the modifiers held with it, which only the editor
// reads (Shift+Up selects, Ctrl+Shift+Z redoes).
struct SoakKey {
    std::uint8_t code = 0;
    std::uint8_t second = 0;
    std::uint8_t held = 0;  // kShift, kCtrl
    friend bool operator==(const SoakKey&, const SoakKey&) = default;
};

inline constexpr std::uint8_t kShift = input::kShiftHeld;
inline constexpr std::uint8_t kCtrl = input::kCtrlHeld;

inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
using platform::kAlt1;
using platform::kAlt6;
using platform::kEnter;
using platform::kEsc;
using platform::kF1;
using platform::kF2;
using platform::kF3;
using platform::kF4;
using platform::kSpace;

// Second codes of the editor's keys.
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kCtrlUp = 141;
inline constexpr std::uint8_t kCtrlDown = 145;

inline SoakKey Char(char ch) { return {static_cast<std::uint8_t>(ch), 0}; }
inline SoakKey Extended(std::uint8_t second) { return {0, second}; }
// Ctrl with a letter gives the letter's control code: Ctrl+C is 3.
inline SoakKey CtrlLetter(char letter) {
    return {static_cast<std::uint8_t>(letter - 'a' + 1), 0, kCtrl};
}
inline SoakKey Holding(SoakKey key, std::uint8_t held) {
    key.held = static_cast<std::uint8_t>(key.held | held);
    return key;
}

// "a", "Z", "7", "+", "Space", "Enter", "Esc", "F2", "Alt+3", "Up", "Del", ...; with the
// modifiers before them: "Shift+Up", "Ctrl+c", "Ctrl+Shift+z", "Ctrl+Up" (the enhanced
// keyboard's own code); "code:N" and "ext:N" for keys without a name of their own.
std::string NameOf(SoakKey key);
std::optional<SoakKey> KeyNamed(std::string_view name);
std::string NamesOf(const std::vector<SoakKey>& keys, std::size_t first, std::size_t count);

// `count` keys from the seed; the same seed always gives the same keys.
std::vector<SoakKey> RandomKeys(std::size_t count, std::uint64_t seed);

// A key file: comment lines starting with "#", then the names separated by blanks.
void WriteKeyFile(const std::filesystem::path& path, const std::vector<SoakKey>& keys,
                  const std::vector<std::string>& comments);
// The keys of the file, or nullopt with a message in `error`.
std::optional<std::vector<SoakKey>> ReadKeyFile(const std::filesystem::path& path,
                                                std::string& error);

}  // namespace soak
