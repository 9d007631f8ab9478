// SDL's keyboard events as the PC BIOS delivered keys. Pure decisions, so that the whole key
// table can be tested without a display.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>

#include "platform/key_buffer.h"
#include "platform/typematic.h"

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

// Alt+Enter switches between the window and full screen, as in emulators; the program never
// sees it.
bool SwitchesFullScreen(const SDL_Keysym& keysym);

// Feeds SDL's key events and text inputs, in the order they came, into the key buffer: one
// physical press gives one code, and the buffer drops what it cannot hold. SDL queues a
// press's text right behind its key-down, so Flush after taking every event queued. The
// typematic learns of every press with the code it gave and of every release; the display's
// own repeats are ignored, so that a held key repeats at the PC's pace on any desktop.
class KeyTranslator {
public:
    explicit KeyTranslator(Typematic& typematic) : typematic_(typematic) {}

    // `repeat`: the display repeats a held key (SDL's event.key.repeat).
    void KeyDown(const SDL_Keysym& keysym, bool repeat, Typematic::Time now, KeyBuffer& keys);
    void KeyUp(const SDL_Keysym& keysym, KeyBuffer& keys);
    void Text(std::string_view utf8, KeyBuffer& keys);
    void Flush(KeyBuffer& keys);
    // The window lost the keyboard: its key-ups go elsewhere.
    void FocusLost();

private:
    // A press that types through text input: what it gave is known when its text comes.
    struct PendingPress {
        Typematic::KeyId key;
        Typematic::Time at;
    };
    void Pressed(std::optional<PcKey> code);

    Typematic& typematic_;
    bool eat_text_ = false;
    std::optional<PcKey> without_text_;
    std::optional<PendingPress> pending_;
};

}  // namespace platform::sdl
