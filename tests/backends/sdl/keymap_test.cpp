// SDL's keyboard events, as a display would send them, through the shared key map, against
// the codes the PC BIOS gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "backends/sdl/keymap.h"

namespace platform::sdl {
namespace {

using Codes = std::vector<std::uint8_t>;

// One event of SDL's queue: a key-down, or the text input that follows some of them.
using Event = std::variant<SDL_Keysym, std::string>;

SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    return SDL_Keysym{scancode, sym, mod, 0};
}

// A key with no character: SDL's key code is its scancode with a flag.
SDL_Keysym Named(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    return Key(static_cast<SDL_Scancode>(sym & ~SDLK_SCANCODE_MASK), sym, mod);
}

// A letter where the US layout has it.
SDL_Keysym Letter(char letter, Uint16 mod = KMOD_NONE) {
    return Key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')), letter, mod);
}

SDL_Keysym Keypad(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    return Key(scancode, SDL_SCANCODE_TO_KEYCODE(scancode), mod);
}

// Everything the events put in a 15-key buffer, as the program reads it.
Codes Feed(const std::vector<Event>& events) {
    input::Typematic typematic;
    input::KeyTranslator translator(typematic);
    input::KeyBuffer keys;
    for (const Event& event : events) {
        if (const auto* keysym = std::get_if<SDL_Keysym>(&event)) {
            std::string names;
            translator.KeyDown(PressOf(*keysym, names), false, {}, keys);
        } else {
            translator.Text(std::get<std::string>(event), keys);
        }
    }
    translator.Flush(keys);  // the queue is empty
    Codes codes;
    while (keys.Waiting()) codes.push_back(keys.Read());
    return codes;
}

Codes Extended(int second) { return Codes{0, static_cast<std::uint8_t>(second)}; }

TEST(KeyMap, FunctionKeysWithEachModifier) {
    // Left and right modifier keys count alike; the BIOS looks at Alt, then Ctrl, then Shift.
    struct Column {
        const char* name;
        Uint16 mod;
        int f1, f11;
    };
    const Column columns[] = {
        {"plain", KMOD_NONE, 59, 133},
        {"Shift", KMOD_RSHIFT, 84, 135},
        {"Ctrl", KMOD_LCTRL, 94, 137},
        {"Alt", KMOD_LALT, 104, 139},
        {"Ctrl+Shift", KMOD_LCTRL | KMOD_LSHIFT, 94, 137},
        {"Alt+Ctrl", KMOD_RALT | KMOD_RCTRL, 104, 139},
    };
    for (const auto& column : columns) {
        for (int n = 0; n < 10; ++n) {
            EXPECT_EQ(Feed({Named(SDLK_F1 + n, column.mod)}), Extended(column.f1 + n))
                << column.name << "+F" << n + 1;
        }
        for (int n = 0; n < 2; ++n) {
            EXPECT_EQ(Feed({Named(SDLK_F11 + n, column.mod)}), Extended(column.f11 + n))
                << column.name << "+F" << n + 11;
        }
    }
}

struct NavigationRow {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode keypad;
    int plain;
    int ctrl;  // 0: Ctrl gives nothing
};
const NavigationRow kNavigation[] = {
    {"Home", SDLK_HOME, SDL_SCANCODE_KP_7, 71, 119},
    {"Up", SDLK_UP, SDL_SCANCODE_KP_8, 72, 141},  // the enhanced keyboard's
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_KP_9, 73, 132},
    {"Left", SDLK_LEFT, SDL_SCANCODE_KP_4, 75, 115},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_KP_6, 77, 116},
    {"End", SDLK_END, SDL_SCANCODE_KP_1, 79, 117},
    {"Down", SDLK_DOWN, SDL_SCANCODE_KP_2, 80, 145},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_KP_3, 81, 118},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_KP_0, 82, 0},
    {"Del", SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, 83, 0},
};

Codes CtrlCodes(const NavigationRow& row) { return row.ctrl != 0 ? Extended(row.ctrl) : Codes{}; }

TEST(KeyMap, GreyNavigationKeys) {
    for (const auto& row : kNavigation) {
        EXPECT_EQ(Feed({Named(row.sym)}), Extended(row.plain)) << row.name;
        EXPECT_EQ(Feed({Named(row.sym, KMOD_LSHIFT)}), Extended(row.plain)) << "Shift+" << row.name;
        EXPECT_EQ(Feed({Named(row.sym, KMOD_RCTRL)}), CtrlCodes(row)) << "Ctrl+" << row.name;
        EXPECT_EQ(Feed({Named(row.sym, KMOD_LALT)}), Codes{}) << "Alt+" << row.name;
    }
}

// The display knows whether Num Lock (turned around by Shift) makes a keypad key a digit: it
// then sends the digit as text after the key-down, and sends none for an arrow.
TEST(KeyMap, KeypadWithoutItsTextIsNavigation) {
    for (const auto& row : kNavigation) {
        EXPECT_EQ(Feed({Keypad(row.keypad)}), Extended(row.plain)) << "keypad " << row.name;
        EXPECT_EQ(Feed({Keypad(row.keypad, KMOD_NUM | KMOD_LSHIFT)}), Extended(row.plain))
            << "Num Lock, Shift+keypad " << row.name;
        EXPECT_EQ(Feed({Keypad(row.keypad, KMOD_LCTRL)}), CtrlCodes(row))
            << "Ctrl+keypad " << row.name;
        EXPECT_EQ(Feed({Keypad(row.keypad, KMOD_LALT)}), Codes{}) << "Alt+keypad " << row.name;
    }
    EXPECT_EQ(Feed({Keypad(SDL_SCANCODE_KP_5)}), Codes{});
    // An arrow is queued before the key that follows it.
    EXPECT_EQ(Feed({Keypad(SDL_SCANCODE_KP_8), Letter('x'), std::string("x")}),
              (Codes{0, 72, 'x'}));
}

TEST(KeyMap, KeypadWithItsTextGivesTheTextOnce) {
    struct Row {
        SDL_Scancode scancode;
        std::string text;
    };
    const Row rows[] = {
        {SDL_SCANCODE_KP_0, "0"},
        {SDL_SCANCODE_KP_1, "1"},
        {SDL_SCANCODE_KP_2, "2"},
        {SDL_SCANCODE_KP_3, "3"},
        {SDL_SCANCODE_KP_4, "4"},
        {SDL_SCANCODE_KP_5, "5"},
        {SDL_SCANCODE_KP_6, "6"},
        {SDL_SCANCODE_KP_7, "7"},
        {SDL_SCANCODE_KP_8, "8"},
        {SDL_SCANCODE_KP_9, "9"},
        {SDL_SCANCODE_KP_PERIOD, "."},
        // The decimal key types what the layout says.
        {SDL_SCANCODE_KP_PERIOD, ","},
    };
    for (const auto& row : rows) {
        const auto code = static_cast<std::uint8_t>(row.text[0]);
        EXPECT_EQ(Feed({Keypad(row.scancode, KMOD_NUM), row.text}), Codes{code})
            << "keypad " << row.text;
        // Shift with Num Lock off makes digits too.
        EXPECT_EQ(Feed({Keypad(row.scancode, KMOD_LSHIFT), row.text}), Codes{code})
            << "Shift+keypad " << row.text;
    }
    const SDL_Keysym eight = Keypad(SDL_SCANCODE_KP_8, KMOD_NUM);
    EXPECT_EQ(Feed({eight, std::string("8"), eight, std::string("8")}), (Codes{'8', '8'}));
}

TEST(KeyMap, KeypadOperatorsAndEnter) {
    struct Row {
        SDL_Scancode scancode;
        std::string text;  // what SDL sends after the key-down
        std::uint8_t code;
    };
    const Row rows[] = {
        {SDL_SCANCODE_KP_PLUS, "+", '+'},     {SDL_SCANCODE_KP_MINUS, "-", '-'},
        {SDL_SCANCODE_KP_MULTIPLY, "*", '*'}, {SDL_SCANCODE_KP_DIVIDE, "/", '/'},
        {SDL_SCANCODE_KP_ENTER, "", 13},
    };
    for (const auto& row : rows) {
        for (const Uint16 mod : {KMOD_NONE, KMOD_NUM}) {
            std::vector<Event> events{Keypad(row.scancode, mod)};
            if (!row.text.empty()) events.emplace_back(row.text);
            EXPECT_EQ(Feed(events), Codes{row.code}) << "scancode " << row.scancode;
        }
    }
}

TEST(KeyMap, ControlCharacters) {
    struct Row {
        const char* name;
        SDL_Keysym keysym;
        Codes codes;
    };
    const Row rows[] = {
        {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
        {"Shift+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT), {13}},
        {"Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
        {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
        {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), {9}},
        {"Shift+Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT), Extended(15)},
        {"Ctrl+PrtSc", Named(SDLK_PRINTSCREEN, KMOD_LCTRL), Extended(114)},
        {"PrtSc", Named(SDLK_PRINTSCREEN), {}},
        // Esc where the user's layout puts it (here on the Caps Lock key).
        {"remapped Esc", Key(SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE), {27}},
    };
    for (const auto& row : rows) EXPECT_EQ(Feed({row.keysym}), row.codes) << row.name;
}

TEST(KeyMap, CtrlLettersFollowTheLayout) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        EXPECT_EQ(Feed({Letter(letter, KMOD_LCTRL)}), Codes{std::uint8_t(letter - 'a' + 1)})
            << "Ctrl+" << letter;
    }
    // AZERTY has A where US has Q: Ctrl+A is still 1.
    EXPECT_EQ(Feed({Key(SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL)}), Codes{1});
    // A layout without Latin letters there: the position decides.
    EXPECT_EQ(Feed({Key(SDL_SCANCODE_C, 0x0441, KMOD_LCTRL), std::string("\xD1\x81")}), Codes{3});
    // Ctrl with a key that has no control code types nothing.
    EXPECT_EQ(Feed({Key(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), std::string("1")}), Codes{});
}

// Alt+key gives the key's position on the PC keyboard; SDL's text for the press is dropped.
TEST(KeyMap, AltKeysGiveOneCodePerPress) {
    struct Row {
        std::string keys;
        SDL_Scancode first;
        int first_code;
    };
    const Row rows[] = {
        {"123456789", SDL_SCANCODE_1, 120},
        {"0", SDL_SCANCODE_0, 129},
        {"-", SDL_SCANCODE_MINUS, 130},
        {"=", SDL_SCANCODE_EQUALS, 131},
    };
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            const auto scancode = static_cast<SDL_Scancode>(row.first + i);
            const std::string text(1, row.keys[i]);
            EXPECT_EQ(Feed({Key(scancode, row.keys[i], KMOD_LALT), text}),
                      Extended(row.first_code + static_cast<int>(i)))
                << "Alt+" << text;
        }
    }
    struct LetterRow {
        std::string letters;
        int first_code;
    };
    const LetterRow letter_rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    for (const auto& row : letter_rows) {
        for (std::size_t i = 0; i < row.letters.size(); ++i) {
            const char letter = row.letters[i];
            EXPECT_EQ(Feed({Letter(letter, KMOD_LALT), std::string(1, letter)}),
                      Extended(row.first_code + static_cast<int>(i)))
                << "Alt+" << letter;
        }
    }
    // AZERTY's A lies where US has Q.
    EXPECT_EQ(Feed({Key(SDL_SCANCODE_Q, SDLK_a, KMOD_LALT), std::string("a")}), Extended(16));
    // Alt with a key the BIOS had no Alt code for gives nothing, not its character.
    EXPECT_EQ(Feed({Key(SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LALT), std::string(",")}), Codes{});
}

TEST(KeyMap, EachPressGivesOneCode) {
    const SDL_Keysym alt_one = Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT);
    EXPECT_EQ(
        Feed({alt_one, std::string("1"), alt_one, std::string("1"), alt_one, std::string("1")}),
        (Codes{0, 120, 0, 120, 0, 120}));
    EXPECT_EQ(Feed({Letter('k'), std::string("k"), Letter('k'), std::string("k")}),
              (Codes{'k', 'k'}));
}

TEST(KeyMap, TypedTextFollowsShiftAndCapsLock) {
    struct Row {
        const char* name;
        std::vector<Event> events;
        Codes codes;
    };
    const Row rows[] = {
        {"a", {Letter('a'), std::string("a")}, {'a'}},
        {"Shift+a",
         {Named(SDLK_LSHIFT, KMOD_LSHIFT), Letter('a', KMOD_LSHIFT), std::string("A")},
         {'A'}},
        {"Caps Lock, a",
         {Named(SDLK_CAPSLOCK, KMOD_CAPS), Letter('a', KMOD_CAPS), std::string("A")},
         {'A'}},
        {"Shift+1", {Key(SDL_SCANCODE_1, SDLK_1, KMOD_RSHIFT), std::string("!")}, {'!'}},
        {"space", {Key(SDL_SCANCODE_SPACE, SDLK_SPACE), std::string(" ")}, {' '}},
        {"Alt+space", {Key(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT), std::string(" ")}, {' '}},
        {"e acute", {Key(SDL_SCANCODE_2, 0xE9), std::string("\xC3\xA9")}, {130}},
        {"sharp s", {Key(SDL_SCANCODE_MINUS, 0xDF), std::string("\xC3\x9F")}, {225}},
        // The euro sign is not in code page 437.
        {"euro", {Key(SDL_SCANCODE_E, SDLK_e, KMOD_MODE), std::string("\xE2\x82\xAC")}, {}},
        {"two characters at once", {std::string("ab")}, {'a', 'b'}},
        {"dead key, then e",
         {Key(SDL_SCANCODE_EQUALS, 0x40000000 | 0x1FF), Letter('e'), std::string("\xC3\xA9")},
         {130}},
    };
    for (const auto& row : rows) EXPECT_EQ(Feed(row.events), row.codes) << row.name;
}

TEST(KeyMap, ModifierAndLockKeysAloneGiveNothing) {
    const SDL_Keycode keys[] = {SDLK_LSHIFT, SDLK_RSHIFT,   SDLK_LCTRL,
                                SDLK_RCTRL,  SDLK_LALT,     SDLK_RALT,
                                SDLK_LGUI,   SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR};
    for (const SDL_Keycode key : keys) {
        EXPECT_EQ(Feed({Named(key)}), Codes{}) << SDL_GetKeyName(key);
        // Held with others, as when Ctrl goes down after Alt.
        EXPECT_EQ(Feed({Named(key, KMOD_LALT | KMOD_LCTRL | KMOD_NUM)}), Codes{})
            << SDL_GetKeyName(key);
    }
}

TEST(KeyMap, AKeyWithoutTextDoesNotSwallowTheNextCharacter) {
    EXPECT_EQ(Feed({Named(SDLK_F1), Letter('b'), std::string("b")}), (Codes{0, 59, 'b'}));
    EXPECT_EQ(Feed({Letter('c', KMOD_LCTRL), Letter('d'), std::string("d")}), (Codes{3, 'd'}));
    EXPECT_EQ(Feed({Named(SDLK_LALT, KMOD_LALT), Named(SDLK_UP, KMOD_LALT), Letter('e'),
                    std::string("e")}),
              Codes{'e'});
}

TEST(KeyMap, AFullBufferDropsTheSixteenthKey) {
    std::vector<Event> events;
    for (char letter = 'a'; letter < 'a' + 16; ++letter) {
        events.emplace_back(Letter(letter));
        events.emplace_back(std::string(1, letter));
    }
    Codes expected;
    for (char letter = 'a'; letter < 'a' + 15; ++letter) expected.push_back(letter);
    EXPECT_EQ(Feed(events), expected);

    // An extended key takes one place, however many codes it reads as.
    events.clear();
    for (int n = 0; n < 15; ++n) events.emplace_back(Named(SDLK_F2));
    events.emplace_back(Named(SDLK_F3));
    Codes f2_times_15;
    for (int n = 0; n < 15; ++n) f2_times_15.insert(f2_times_15.end(), {0, 60});
    EXPECT_EQ(Feed(events), f2_times_15);
}

}  // namespace
}  // namespace platform::sdl

namespace platform::sdl {
namespace {

TEST(KeyMap, AltEnterSwitchesFullScreenAndNothingElseDoes) {
    struct Row {
        const char* name;
        SDL_Keysym keysym;
        bool switches;
    };
    const Row rows[] = {
        {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), true},
        {"AltGr+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), true},
        {"Alt+keypad Enter", Keypad(SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_NUM), true},
        {"Ctrl+Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT | KMOD_LCTRL), true},
        {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), false},
        {"Ctrl+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), false},
        {"Alt+1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), false},
    };
    for (const Row& row : rows) {
        std::string names;
        EXPECT_EQ(input::SwitchesFullScreen(PressOf(row.keysym, names)), row.switches) << row.name;
    }
}

}  // namespace
}  // namespace platform::sdl
