// Keys as the PC BIOS delivered them, from what a display reports of a key-down: pure
// decisions, shared by the window and the browser backends, so that the whole key table is
// tested once and without a display.
#pragma once

#include <optional>
#include <string_view>

#include "input/key_buffer.h"
#include "input/typematic.h"

namespace input {

// One key-down or key-up. `place` is where the key lies, named as the web's KeyboardEvent.code
// names it ("KeyQ", "Digit1", "Numpad8", "F1", "ArrowUp", "ShiftLeft"); `meaning` what the
// user's layout makes of it, as KeyboardEvent.key names it ("q", "Escape", "ArrowUp",
// "Shift"). Left and right modifiers count alike.
struct KeyPress {
    std::string_view place;
    std::string_view meaning;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// What one key-down gives: a code for the buffer or none; `eats_text` when the text the
// display may send for the same press must not give a second code; `without_text` a code given
// only when no text comes for the press (a keypad digit is its text when the display's Num
// Lock makes it one, and its arrow otherwise).
struct KeyDecision {
    std::optional<PcKey> key;
    bool eats_text = false;
    std::optional<PcKey> without_text;
};

// Keys that become codes by themselves. Everything else types through its text, so that the
// user's layout, Shift and Caps Lock apply.
KeyDecision DecideKeyDown(const KeyPress& press);

// Alt+Enter switches between the window and full screen, as in emulators; the program never
// sees it.
bool SwitchesFullScreen(const KeyPress& press);

// Feeds key-downs, key-ups and texts, in the order they came, into the key buffer: one physical
// press gives one code, and the buffer drops what it cannot hold. A press's text comes right
// behind its key-down, so Flush after taking every event that came. The typematic learns of
// every press with the code it gave and of every release; the display's own repeats are
// ignored, so that a held key repeats at the PC's pace on any desktop.
class KeyTranslator {
public:
    explicit KeyTranslator(Typematic& typematic) : typematic_(typematic) {}

    // `repeat`: the display repeats a held key.
    void KeyDown(const KeyPress& press, bool repeat, Typematic::Time now, KeyBuffer& keys);
    void KeyUp(const KeyPress& press, KeyBuffer& keys);
    void Text(std::string_view utf8, KeyBuffer& keys);
    void Flush(KeyBuffer& keys);
    // The window lost the keyboard: its key-ups go elsewhere.
    void FocusLost();

private:
    // A press that types through its text: what it gave is known when its text comes.
    struct PendingPress {
        Typematic::KeyId key;
        Typematic::Time at;
    };
    void Pressed(std::optional<PcKey> code);

    Typematic& typematic_;
    bool eat_text_ = false;
    std::optional<PcKey> without_text_;
    std::optional<PendingPress> pending_;
    std::uint8_t held_ = 0;  // the modifiers of the last key-down, for the text it brings
};

// A browser's key-down brings its text along, as its meaning when that is one character ("a",
// "A", "é", "8" from the keypad with Num Lock): the press, its text, then the flush.
void BrowserKeyDown(KeyTranslator& translator, const KeyPress& press, bool repeat,
                    Typematic::Time now, KeyBuffer& keys);

}  // namespace input
