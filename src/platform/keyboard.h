// The keyboard service, as the PC BIOS delivers keys: an ordinary key as its character code,
// an extended key as 0 followed by a second code.
#pragma once

#include <cstdint>

namespace platform {

// True when ReadKeyCode would return at once; never waits for a key.
bool KeyWaiting();
// Waits for a key.
std::uint8_t ReadKeyCode();

// A key read whole, with the modifiers held as it went down: what the editor reads, since the
// codes alone do not tell Shift+Up from Up, nor Ctrl+Shift+Z from Ctrl+Z.
struct KeyStroke {
    std::uint8_t code = 0;    // as ReadKeyCode gives it; 0 for an extended key
    std::uint8_t second = 0;  // an extended key's second code
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};
// Waits for a key, as ReadKeyCode does.
KeyStroke ReadKeyStroke();

}  // namespace platform
