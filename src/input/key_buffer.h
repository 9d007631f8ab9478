// The keyboard buffer shared by both backends: 15 keys as the BIOS holds them, read one code at
// a time, an extended key as 0 and then its second code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/hardware.h"
#include "platform/keyboard.h"

namespace input {

// The modifiers held as a key went down, which its codes alone do not tell (Shift with an
// arrow, Ctrl+Shift+Z).
inline constexpr std::uint8_t kShiftHeld = 1;
inline constexpr std::uint8_t kCtrlHeld = 2;
inline constexpr std::uint8_t kAltHeld = 4;

// code 0 marks an extended key whose code is `second`.
struct PcKey {
    std::uint8_t code = 0;
    std::uint8_t second = 0;
    std::uint8_t held = 0;  // the modifiers, for those who read the key whole
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The key as the keyboard service hands it whole.
platform::KeyStroke StrokeOf(const PcKey& key);

class KeyBuffer {
public:
    // False, and the key is lost, when the buffer is full.
    bool Push(PcKey key);
    // A key is queued, or the second code of an extended key is pending.
    bool Waiting() const { return second_pending_ || count_ > 0; }
    // Only when Waiting(): the next code, or the key whole with its modifiers.
    std::uint8_t Read();
    PcKey ReadWhole();
    std::size_t Count() const { return count_; }

private:
    std::array<PcKey, platform::kKeyBufferKeys> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool second_pending_ = false;
    PcKey pending_{};  // the extended key whose second code is pending
};

}  // namespace input
