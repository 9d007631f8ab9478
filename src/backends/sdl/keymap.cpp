/*
 * Turns an SDL key symbol into the pair of names and the modifier flags that the key map takes.
 * The scancode gives the place and the key code gives the meaning, each looked up on its own:
 * ranges or a switch first, then a table, then a fallback, so every key gets some name. PressOf
 * joins the two texts in the caller's string and returns views into it, so a press is only good
 * while that string lives unchanged.
 */
#include "backends/sdl/keymap.h"

#include <array>
#include <string>
#include <utility>

namespace platform::sdl {
namespace {

// SDL's scancodes are the USB keyboard's usages, which the web's key places name.
constexpr std::array<std::pair<SDL_Scancode, std::string_view>, 44> kPlaces{{
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equal"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_RIGHT, "ArrowRight"},
    {SDL_SCANCODE_LEFT, "ArrowLeft"},
    {SDL_SCANCODE_DOWN, "ArrowDown"},
    {SDL_SCANCODE_UP, "ArrowUp"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
    {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
    {SDL_SCANCODE_KP_1, "Numpad1"},
    {SDL_SCANCODE_KP_2, "Numpad2"},
    {SDL_SCANCODE_KP_3, "Numpad3"},
    {SDL_SCANCODE_KP_4, "Numpad4"},
    {SDL_SCANCODE_KP_5, "Numpad5"},
    {SDL_SCANCODE_KP_6, "Numpad6"},
    {SDL_SCANCODE_KP_7, "Numpad7"},
    {SDL_SCANCODE_KP_8, "Numpad8"},
    {SDL_SCANCODE_KP_9, "Numpad9"},
    {SDL_SCANCODE_KP_0, "Numpad0"},
    {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {SDL_SCANCODE_LCTRL, "ControlLeft"},
    {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_LALT, "AltLeft"},
    {SDL_SCANCODE_LGUI, "MetaLeft"},
    {SDL_SCANCODE_RCTRL, "ControlRight"},
    {SDL_SCANCODE_RSHIFT, "ShiftRight"},
    {SDL_SCANCODE_RALT, "AltRight"},
}};

// Left and right Shift or Control share a meaning; only their places tell them apart. The array
// size must match the rows: one row short would leave a zero entry that gives SDLK_UNKNOWN an
// empty name.
constexpr std::array<std::pair<SDL_Keycode, std::string_view>, 36> kMeanings{{
    {SDLK_RETURN, "Enter"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},
    {SDLK_SPACE, " "},
    {SDLK_DELETE, "Delete"},
    {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
    {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
    {SDLK_HOME, "Home"},
    {SDLK_UP, "ArrowUp"},
    {SDLK_PAGEUP, "PageUp"},
    {SDLK_LEFT, "ArrowLeft"},
    {SDLK_RIGHT, "ArrowRight"},
    {SDLK_END, "End"},
    {SDLK_DOWN, "ArrowDown"},
    {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_INSERT, "Insert"},
    {SDLK_PRINTSCREEN, "PrintScreen"},
    {SDLK_CAPSLOCK, "CapsLock"},
    {SDLK_NUMLOCKCLEAR, "NumLock"},
    {SDLK_SCROLLLOCK, "ScrollLock"},
    {SDLK_LSHIFT, "Shift"},
    {SDLK_RSHIFT, "Shift"},
    {SDLK_LCTRL, "Control"},
    {SDLK_RCTRL, "Control"},
    {SDLK_MODE, "AltGraph"},
}};

// The result views either a literal or `storage`, so `storage` must outlive it. It depends on the
// scancode alone, so a key's release gets the same place as its press whatever the layout or
// modifiers.
std::string_view PlaceOf(SDL_Scancode scancode, std::string& storage) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        storage = "Key";
        storage += static_cast<char>('A' + (scancode - SDL_SCANCODE_A));
        return storage;
    }
    // 1..9 then 0 lie in a row, in that order.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        storage = "Digit";
        // Zero comes after nine in the scancodes, so the sum would give '1' + 9, which is ':'; it
        // needs its own case.
        storage +=
            scancode == SDL_SCANCODE_0 ? '0' : static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
        return storage;
    }
    // Function keys have no row here: F1, scancode 58, falls through to "Scancode58" and is told
    // by its meaning instead.
    for (const auto& [code, name] : kPlaces) {
        if (code == scancode) return name;
    }
    // A key the program gives no place of its own: a name of its own still, for its release.
    storage = "Scancode" + std::to_string(static_cast<int>(scancode));
    return storage;
}

std::string_view MeaningOf(SDL_Keycode sym, std::string& storage) {
    switch (sym) {
        case SDLK_LALT:
        case SDLK_RALT:
            return "Alt";
        case SDLK_LGUI:
        case SDLK_RGUI:
            return "Meta";
        default:
            break;
    }
    // Searched before the range test below, which would turn away Enter (0x0D), Escape (0x1B) and
    // Delete (0x7F) as well as the arrows, whose codes carry the scancode flag.
    for (const auto& [code, name] : kMeanings) {
        if (code == sym) return name;
    }
    // A key code without the scancode flag is the character the layout puts on the key. Only
    // the plain ones matter to the key map (Ctrl with a letter); others go by their place.
    if (sym < 0x20 || sym >= 0x7F) return "Unidentified";
    // SDL's key code ignores Shift, so the A key on a US layout gives "a" with or without it; the
    // shift flag carries the difference.
    storage.assign(1, static_cast<char>(sym));
    return storage;
}

}  // namespace

input::KeyPress PressOf(const SDL_Keysym& keysym, std::string& storage) {
    // Both texts live in one string: the place first, up to the separator.
    std::string place_storage;
    // Each lookup may build its text, so they need separate strings; sharing one would let the
    // meaning overwrite the place.
    std::string meaning_storage;
    const std::string_view place = PlaceOf(keysym.scancode, place_storage);
    const std::string_view meaning = MeaningOf(keysym.sym, meaning_storage);
    storage.assign(place);
    // Only the length is kept here, because the append may move the text and leave an earlier view
    // dangling. For the A key, "KeyA" and "a" become "KeyAa", cut at 4.
    const std::size_t place_size = storage.size();
    storage.append(meaning);
    // Each modifier mask covers the left and the right key.
    return input::KeyPress{std::string_view(storage).substr(0, place_size),
                           std::string_view(storage).substr(place_size),
                           (keysym.mod & KMOD_SHIFT) != 0, (keysym.mod & KMOD_CTRL) != 0,
                           (keysym.mod & KMOD_ALT) != 0};
}

}  // namespace platform::sdl
