#include "platform/sdl/keymap.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/cp437.h"

namespace platform::sdl {
namespace {

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class Held { None, Shift, Ctrl, Alt };

Held Strongest(Uint16 mod) {
    if ((mod & KMOD_ALT) != 0) return Held::Alt;
    if ((mod & KMOD_CTRL) != 0) return Held::Ctrl;
    if ((mod & KMOD_SHIFT) != 0) return Held::Shift;
    return Held::None;
}

KeyDecision Gives(std::uint8_t code) { return {PcKey{code, 0}, true, std::nullopt}; }
KeyDecision GivesExtended(std::uint8_t second) { return {PcKey{0, second}, true, std::nullopt}; }
// A combination the BIOS had no code for: its text must not type a character either.
constexpr KeyDecision kNothing{std::nullopt, true, std::nullopt};
// The character, if the key has one, comes with SDL's text input.
constexpr KeyDecision kByText{std::nullopt, false, std::nullopt};

struct FunctionKey {
    SDL_Keycode sym;
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FunctionKey, 12> kFunctionKeys{{
    {SDLK_F1, 59, 84, 94, 104},
    {SDLK_F2, 60, 85, 95, 105},
    {SDLK_F3, 61, 86, 96, 106},
    {SDLK_F4, 62, 87, 97, 107},
    {SDLK_F5, 63, 88, 98, 108},
    {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},
    {SDLK_F8, 66, 91, 101, 111},
    {SDLK_F9, 67, 92, 102, 112},
    {SDLK_F10, 68, 93, 103, 113},
    {SDLK_F11, 133, 135, 137, 139},
    {SDLK_F12, 134, 136, 138, 140},
}};

// The grey keys, and the keypad keys that stand for them without Num Lock; ctrl 0: no code.
struct NavigationKey {
    SDL_Keycode sym;
    SDL_Scancode keypad;
    std::uint8_t plain, ctrl;
};
constexpr std::array<NavigationKey, 10> kNavigationKeys{{
    {SDLK_HOME, SDL_SCANCODE_KP_7, 71, 119},
    {SDLK_UP, SDL_SCANCODE_KP_8, 72, 0},
    {SDLK_PAGEUP, SDL_SCANCODE_KP_9, 73, 132},
    {SDLK_LEFT, SDL_SCANCODE_KP_4, 75, 115},
    {SDLK_RIGHT, SDL_SCANCODE_KP_6, 77, 116},
    {SDLK_END, SDL_SCANCODE_KP_1, 79, 117},
    {SDLK_DOWN, SDL_SCANCODE_KP_2, 80, 0},
    {SDLK_PAGEDOWN, SDL_SCANCODE_KP_3, 81, 118},
    {SDLK_INSERT, SDL_SCANCODE_KP_0, 82, 0},
    {SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, 83, 0},
}};

// Alt with a letter gives the key's position on the PC keyboard, whatever the layout says.
struct AltRow {
    std::string_view letters;
    std::uint8_t first;
};
constexpr std::array<AltRow, 3> kAltLetterRows{
    {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}}};

bool IsModifier(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

KeyDecision Navigation(const NavigationKey& key, Held held) {
    if (held == Held::Alt) return kNothing;
    if (held == Held::Ctrl) return key.ctrl != 0 ? GivesExtended(key.ctrl) : kNothing;
    return GivesExtended(key.plain);
}

const NavigationKey* FindNavigation(SDL_Keycode sym, SDL_Scancode keypad) {
    for (const auto& key : kNavigationKeys) {
        if (key.sym == sym || key.keypad == keypad) return &key;
    }
    return nullptr;
}

// Keypad keys go by position. Whether a digit key types its digit is the display's to say
// (its Num Lock, Shift turning it around): the digit comes as text, or else the arrow.
std::optional<KeyDecision> Keypad(const SDL_Keysym& keysym, Held held) {
    switch (keysym.scancode) {
        case SDL_SCANCODE_KP_ENTER:
            return Gives('\r');
        case SDL_SCANCODE_KP_PLUS:
        case SDL_SCANCODE_KP_MINUS:
        case SDL_SCANCODE_KP_MULTIPLY:
        case SDL_SCANCODE_KP_DIVIDE: {
            if (held == Held::Alt || held == Held::Ctrl) return kNothing;
            constexpr std::string_view kOperators = "/*-+";
            return Gives(kOperators[keysym.scancode - SDL_SCANCODE_KP_DIVIDE]);
        }
        default:
            break;
    }
    const bool digit_key =
        keysym.scancode >= SDL_SCANCODE_KP_1 && keysym.scancode <= SDL_SCANCODE_KP_PERIOD;
    if (!digit_key) return std::nullopt;
    const NavigationKey* key = FindNavigation(SDLK_UNKNOWN, keysym.scancode);
    if (held == Held::Alt || held == Held::Ctrl) {
        return key != nullptr ? Navigation(*key, held) : kNothing;
    }
    KeyDecision decision = kByText;
    if (key != nullptr) decision.without_text = Navigation(*key, held).key;  // 5 has no arrow
    return decision;
}

std::optional<KeyDecision> FunctionKeyCode(SDL_Keycode sym, Held held) {
    for (const auto& key : kFunctionKeys) {
        if (key.sym != sym) continue;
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
std::optional<KeyDecision> ControlKey(SDL_Keycode sym, Held held) {
    switch (sym) {
        case SDLK_RETURN:
            return Gives('\r');
        case SDLK_ESCAPE:
            return Gives(27);
        case SDLK_BACKSPACE:
            return Gives('\b');
        case SDLK_SPACE:
            return Gives(' ');
        case SDLK_TAB:
            if (held == Held::None) return Gives('\t');
            return held == Held::Shift ? GivesExtended(15) : kNothing;
        case SDLK_PRINTSCREEN:
            return held == Held::Ctrl ? GivesExtended(114) : kNothing;
        default:
            return std::nullopt;
    }
}

KeyDecision AltKey(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const char letter = static_cast<char>('A' + (scancode - SDL_SCANCODE_A));
        for (const auto& row : kAltLetterRows) {
            const auto at = row.letters.find(letter);
            if (at != std::string_view::npos)
                return GivesExtended(static_cast<std::uint8_t>(row.first + at));
        }
    }
    // 1..9 then 0 lie in a row, in that order.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        return GivesExtended(static_cast<std::uint8_t>(120 + (scancode - SDL_SCANCODE_1)));
    }
    if (scancode == SDL_SCANCODE_MINUS) return GivesExtended(130);
    if (scancode == SDL_SCANCODE_EQUALS) return GivesExtended(131);
    return kNothing;
}

// Ctrl with a letter: the letter the layout puts there, or the position's when it has none.
KeyDecision CtrlKey(const SDL_Keysym& keysym) {
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return Gives(static_cast<std::uint8_t>(1 + (keysym.sym - SDLK_a)));
    if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z) {
        return Gives(static_cast<std::uint8_t>(1 + (keysym.scancode - SDL_SCANCODE_A)));
    }
    return kNothing;
}

}  // namespace

bool SwitchesFullScreen(const SDL_Keysym& keysym) {
    const bool enter = keysym.sym == SDLK_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && Strongest(keysym.mod) == Held::Alt;
}

KeyDecision DecideKeyDown(const SDL_Keysym& keysym) {
    if (IsModifier(keysym.sym)) return kByText;  // alone it gives nothing, and sends no text
    const Held held = Strongest(keysym.mod);
    if (const auto keypad = Keypad(keysym, held)) return *keypad;
    if (const auto function = FunctionKeyCode(keysym.sym, held)) return *function;
    if (const NavigationKey* key = FindNavigation(keysym.sym, SDL_SCANCODE_UNKNOWN)) {
        return Navigation(*key, held);
    }
    if (const auto control = ControlKey(keysym.sym, held)) return *control;
    if (held == Held::Alt) return AltKey(keysym.scancode);
    if (held == Held::Ctrl) return CtrlKey(keysym);
    return kByText;
}

void KeyTranslator::KeyDown(const SDL_Keysym& keysym, bool repeat, Typematic::Time now,
                            KeyBuffer& keys) {
    Flush(keys);
    // The typematic makes the repeats; the display's, and the text they bring, give nothing.
    if (repeat) {
        eat_text_ = true;
        return;
    }
    const KeyDecision decision = DecideKeyDown(keysym);
    if (decision.key) keys.Push(*decision.key);
    // A press's text comes right after its key-down, so each key-down decides afresh.
    eat_text_ = decision.eats_text;
    without_text_ = decision.without_text;
    if (IsModifier(keysym.sym)) return;
    pending_ = PendingPress{keysym.scancode, now};
    if (decision.eats_text) Pressed(decision.key);
}

void KeyTranslator::KeyUp(const SDL_Keysym& keysym, KeyBuffer& keys) {
    Flush(keys);  // a press and its release in one batch: the press counts first
    typematic_.Release(keysym.scancode);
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
        if (!code) continue;
        keys.Push(PcKey{*code, 0});
        if (!first) first = PcKey{*code, 0};
    }
    // Several characters at once come from an input method, not from one key: the first
    // stands for the press.
    Pressed(first);
}

}  // namespace platform::sdl
