#include "input/key_map.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/cp437.h"
#include "platform/key_codes.h"

namespace input {
namespace {

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class Held { None, Shift, Ctrl, Alt };

Held Strongest(const KeyPress& press) {
    if (press.alt) return Held::Alt;
    if (press.ctrl) return Held::Ctrl;
    if (press.shift) return Held::Shift;
    return Held::None;
}

KeyDecision Gives(std::uint8_t code) { return {PcKey{code, 0}, true, std::nullopt}; }
KeyDecision GivesExtended(std::uint8_t second) { return {PcKey{0, second}, true, std::nullopt}; }
// A combination the BIOS had no code for: its text must not type a character either.
constexpr KeyDecision kNothing{std::nullopt, true, std::nullopt};
// The character, if the key has one, comes as text.
constexpr KeyDecision kByText{std::nullopt, false, std::nullopt};

struct FunctionKey {
    std::string_view meaning;
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FunctionKey, 12> kFunctionKeys{{
    {"F1", 59, 84, 94, 104},
    {"F2", 60, 85, 95, 105},
    {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},
    {"F5", 63, 88, 98, 108},
    {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},
    {"F8", 66, 91, 101, 111},
    {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113},
    {"F11", 133, 135, 137, 139},
    {"F12", 134, 136, 138, 140},
}};

// The grey keys, and the keypad keys that stand for them without Num Lock; ctrl 0: no code.
struct NavigationKey {
    std::string_view meaning;
    std::string_view keypad;
    std::uint8_t plain, ctrl;
};
constexpr std::array<NavigationKey, 10> kNavigationKeys{{
    {"Home", "Numpad7", 71, 119},
    {"ArrowUp", "Numpad8", 72, 141},
    {"PageUp", "Numpad9", 73, 132},
    {"ArrowLeft", "Numpad4", 75, 115},
    {"ArrowRight", "Numpad6", 77, 116},
    {"End", "Numpad1", 79, 117},
    {"ArrowDown", "Numpad2", 80, 145},
    {"PageDown", "Numpad3", 81, 118},
    {"Insert", "Numpad0", 82, 0},
    {"Delete", "NumpadDecimal", 83, 0},
}};

// Alt with a letter gives the key's position on the PC keyboard, whatever the layout says.
struct AltRow {
    std::string_view letters;
    std::uint8_t first;
};
constexpr std::array<AltRow, 3> kAltLetterRows{
    {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}}};

constexpr std::array<std::string_view, 10> kModifiers{
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock", "Fn"};

bool IsModifier(std::string_view meaning) {
    for (const std::string_view modifier : kModifiers) {
        if (meaning == modifier) return true;
    }
    return false;
}

KeyDecision Navigation(const NavigationKey& key, Held held) {
    if (held == Held::Alt) return kNothing;
    if (held == Held::Ctrl) return key.ctrl != 0 ? GivesExtended(key.ctrl) : kNothing;
    return GivesExtended(key.plain);
}

const NavigationKey* FindNavigation(std::string_view meaning, std::string_view keypad) {
    for (const auto& key : kNavigationKeys) {
        if (key.meaning == meaning || key.keypad == keypad) return &key;
    }
    return nullptr;
}

// "KeyA" to "KeyZ": the letter where the key lies, or 0.
char LetterPlace(std::string_view place) {
    if (place.size() != 4 || !place.starts_with("Key")) return 0;
    return place[3] >= 'A' && place[3] <= 'Z' ? place[3] : 0;
}

// "Digit0" to "Digit9": the digit where the key lies, or 0.
char DigitPlace(std::string_view place) {
    if (place.size() != 6 || !place.starts_with("Digit")) return 0;
    return place[5] >= '0' && place[5] <= '9' ? place[5] : 0;
}

// Keypad keys go by position. Whether a digit key types its digit is the display's to say
// (its Num Lock, Shift turning it around): the digit comes as text, or else the arrow.
std::optional<KeyDecision> Keypad(const KeyPress& press, Held held) {
    if (press.place == "NumpadEnter") return Gives(platform::kEnter);
    constexpr std::array<std::pair<std::string_view, char>, 4> kOperators{{{"NumpadDivide", '/'},
                                                                           {"NumpadMultiply", '*'},
                                                                           {"NumpadSubtract", '-'},
                                                                           {"NumpadAdd", '+'}}};
    for (const auto& [place, code] : kOperators) {
        if (press.place != place) continue;
        if (held == Held::Alt || held == Held::Ctrl) return kNothing;
        return Gives(static_cast<std::uint8_t>(code));
    }
    const bool digit_key = press.place == "NumpadDecimal" ||
                           (press.place.size() == 7 && press.place.starts_with("Numpad") &&
                            press.place[6] >= '0' && press.place[6] <= '9');
    if (!digit_key) return std::nullopt;
    const NavigationKey* key = FindNavigation({}, press.place);
    if (held == Held::Alt || held == Held::Ctrl) {
        return key != nullptr ? Navigation(*key, held) : kNothing;
    }
    KeyDecision decision = kByText;
    if (key != nullptr) decision.without_text = Navigation(*key, held).key;  // 5 has no arrow
    return decision;
}

std::optional<KeyDecision> FunctionKeyCode(std::string_view meaning, Held held) {
    for (const auto& key : kFunctionKeys) {
        if (key.meaning != meaning) continue;
        switch (held) {
            case Held::Alt:
                return GivesExtended(key.alt);
            case Held::Ctrl:
                return GivesExtended(key.ctrl);
            case Held::Shift:
                return GivesExtended(key.shift);
            case Held::None:
                return GivesExtended(key.plain);
        }
    }
    return std::nullopt;
}

// Enter, Esc, Backspace and Space give their code with any modifier held.
std::optional<KeyDecision> ControlKey(std::string_view meaning, Held held) {
    if (meaning == "Enter") return Gives(platform::kEnter);
    if (meaning == "Escape") return Gives(platform::kEsc);
    if (meaning == "Backspace") return Gives('\b');
    if (meaning == " ") return Gives(platform::kSpace);
    if (meaning == "Tab") {
        if (held == Held::None) return Gives('\t');
        return held == Held::Shift ? GivesExtended(15) : kNothing;
    }
    if (meaning == "PrintScreen") return held == Held::Ctrl ? GivesExtended(114) : kNothing;
    return std::nullopt;
}

KeyDecision AltKey(std::string_view place) {
    if (const char letter = LetterPlace(place)) {
        for (const auto& row : kAltLetterRows) {
            const auto at = row.letters.find(letter);
            if (at != std::string_view::npos)
                return GivesExtended(static_cast<std::uint8_t>(row.first + at));
        }
    }
    // 1..9 then 0 lie in a row, in that order.
    if (const char digit = DigitPlace(place)) {
        return GivesExtended(static_cast<std::uint8_t>(digit == '0' ? 129 : 120 + (digit - '1')));
    }
    if (place == "Minus") return GivesExtended(130);
    if (place == "Equal") return GivesExtended(131);
    return kNothing;
}

// Ctrl with a letter: the letter the layout puts there, or the position's when it has none.
KeyDecision CtrlKey(const KeyPress& press) {
    if (press.meaning.size() == 1) {
        const char ch = press.meaning[0];
        if (ch >= 'a' && ch <= 'z') return Gives(static_cast<std::uint8_t>(1 + (ch - 'a')));
        if (ch >= 'A' && ch <= 'Z') return Gives(static_cast<std::uint8_t>(1 + (ch - 'A')));
    }
    if (const char letter = LetterPlace(press.place)) {
        return Gives(static_cast<std::uint8_t>(1 + (letter - 'A')));
    }
    return kNothing;
}

std::uint8_t HeldOf(const KeyPress& press) {
    return (press.shift ? kShiftHeld : 0) | (press.ctrl ? kCtrlHeld : 0) |
           (press.alt ? kAltHeld : 0);
}

// The key with the modifiers it was pressed with.
std::optional<PcKey> Holding(std::optional<PcKey> key, std::uint8_t held) {
    if (key) key->held = held;
    return key;
}

// A physical key's identity for the typematic: its place's name, hashed (FNV-1a).
Typematic::KeyId IdOf(std::string_view place) {
    std::uint32_t hash = 2166136261u;
    for (const char ch : place) hash = (hash ^ static_cast<std::uint8_t>(ch)) * 16777619u;
    return static_cast<Typematic::KeyId>(hash);
}

}  // namespace

bool SwitchesFullScreen(const KeyPress& press) {
    const bool enter = press.meaning == "Enter" || press.place == "NumpadEnter";
    return enter && Strongest(press) == Held::Alt;
}

KeyDecision DecideKeyDown(const KeyPress& press) {
    if (IsModifier(press.meaning)) return kByText;  // alone it gives nothing, and sends no text
    const Held held = Strongest(press);
    if (const auto keypad = Keypad(press, held)) return *keypad;
    if (const auto function = FunctionKeyCode(press.meaning, held)) return *function;
    if (const NavigationKey* key = FindNavigation(press.meaning, {})) return Navigation(*key, held);
    if (const auto control = ControlKey(press.meaning, held)) return *control;
    if (held == Held::Alt) return AltKey(press.place);
    if (held == Held::Ctrl) return CtrlKey(press);
    return kByText;
}

void KeyTranslator::KeyDown(const KeyPress& press, bool repeat, Typematic::Time now,
                            KeyBuffer& keys) {
    Flush(keys);
    // The typematic makes the repeats; the display's, and the text they bring, give nothing.
    if (repeat) {
        eat_text_ = true;
        return;
    }
    const KeyDecision decision = DecideKeyDown(press);
    held_ = HeldOf(press);
    const std::optional<PcKey> key = Holding(decision.key, held_);
    if (key) keys.Push(*key);
    // A press's text comes right after its key-down, so each key-down decides afresh.
    eat_text_ = decision.eats_text;
    without_text_ = Holding(decision.without_text, held_);
    if (IsModifier(press.meaning)) return;
    pending_ = PendingPress{IdOf(press.place), now};
    if (decision.eats_text) Pressed(key);
}

void KeyTranslator::KeyUp(const KeyPress& press, KeyBuffer& keys) {
    Flush(keys);  // a press and its release in one batch: the press counts first
    typematic_.Release(IdOf(press.place));
}

void KeyTranslator::FocusLost() {
    pending_.reset();
    typematic_.ReleaseAll();
}

void KeyTranslator::Pressed(std::optional<PcKey> code) {
    if (!pending_) return;
    typematic_.Press(code, pending_->key, pending_->at);
    pending_.reset();
}

void KeyTranslator::Flush(KeyBuffer& keys) {
    if (without_text_) keys.Push(*without_text_);
    // No text came for the press: it gave its code without text, or nothing.
    Pressed(without_text_);
    without_text_.reset();
}

void KeyTranslator::Text(std::string_view utf8, KeyBuffer& keys) {
    without_text_.reset();
    if (std::exchange(eat_text_, false)) return;
    std::optional<PcKey> first;
    for (const char32_t ch : DecodeUtf8(utf8)) {
        const auto code = UnicodeToCp437(ch);
        // The code page draws its control codes as glyphs (an arrow for Esc, a note for
        // Enter), but typing such a glyph is no command: text gives printable codes only.
        if (!code || *code < ' ') continue;
        keys.Push(PcKey{*code, 0, held_});
        if (!first) first = PcKey{*code, 0, held_};
    }
    // Several characters at once come from an input method, not from one key: the first
    // stands for the press.
    Pressed(first);
}

void BrowserKeyDown(KeyTranslator& translator, const KeyPress& press, bool repeat,
                    Typematic::Time now, KeyBuffer& keys) {
    translator.KeyDown(press, repeat, now, keys);
    if (DecodeUtf8(press.meaning).size() == 1) translator.Text(press.meaning, keys);
    translator.Flush(keys);
}

}  // namespace input
