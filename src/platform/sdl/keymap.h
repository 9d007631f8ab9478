// SDL's keyboard events as the PC BIOS delivered keys. Pure decisions, so that the whole key
// table can be tested without a display.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>

#include "platform/key_buffer.h"

namespace platform::sdl {

// What one key-down gives: a code for the buffer or none; `eats_text` when the text input SDL
// may send for the same press must not give a second code; `without_text` a code given only
// when no text comes for the press (a keypad digit is its text when the display's Num Lock
// makes it one, and its arrow otherwise).
struct KeyDecision {
    std::optional<PcKey> key;
    bool eats_text = false;
    std::optional<PcKey> without_text;
};

// Keys that become codes by themselves. Everything else types through text input, so that the
// user's layout, Shift and Caps Lock apply.
KeyDecision DecideKeyDown(const SDL_Keysym& keysym);

// Feeds SDL's key-downs and text inputs, in the order they came, into the key buffer: one
// physical press gives one code, and the buffer drops what it cannot hold. SDL queues a
// press's text right behind its key-down, so Flush after taking every event queued.
class KeyTranslator {
public:
    void KeyDown(const SDL_Keysym& keysym, KeyBuffer& keys);
    void Text(std::string_view utf8, KeyBuffer& keys);
    void Flush(KeyBuffer& keys);

private:
    bool eat_text_ = false;
    std::optional<PcKey> without_text_;
};

}  // namespace platform::sdl
