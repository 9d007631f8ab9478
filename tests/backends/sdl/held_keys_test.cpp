// A held key through SDL's events: the display's own repeats give nothing, the backend's
// repeat gives the code the press gave, and the key's release stops it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "backends/sdl/keymap.h"

namespace platform::sdl {
namespace {

using Codes = std::vector<std::uint8_t>;

struct Down {
    SDL_Keysym keysym;
    bool repeat = false;
};
struct Up {
    SDL_Keysym keysym;
};
struct LoseFocus {};
// SDL's events as one pump takes them, `ms` after the first press.
struct Timed {
    int ms;
    std::variant<Down, Up, std::string, LoseFocus> event;
};

SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    return SDL_Keysym{scancode, sym, mod, 0};
}
SDL_Keysym Letter(char letter, Uint16 mod = KMOD_NONE) {
    return Key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')), letter, mod);
}
const SDL_Keysym kShift = Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);

input::Typematic::Time At(int ms) {
    return input::Typematic::Time{} + std::chrono::milliseconds(ms);
}

// The codes read by a program that polls every millisecond for `until_ms` and reads at once.
// Events are taken at their time, each batch flushed as PumpEvents does.
Codes Hold(const std::vector<Timed>& events, int until_ms) {
    input::Typematic typematic;
    input::KeyTranslator translator(typematic);
    input::KeyBuffer keys;
    Codes codes;
    std::size_t next = 0;
    for (int ms = 0; ms <= until_ms; ++ms) {
        for (; next < events.size() && events[next].ms == ms; ++next) {
            const auto& event = events[next].event;
            std::string names;
            if (const auto* down = std::get_if<Down>(&event)) {
                translator.KeyDown(PressOf(down->keysym, names), down->repeat, At(ms), keys);
            } else if (const auto* up = std::get_if<Up>(&event)) {
                translator.KeyUp(PressOf(up->keysym, names), keys);
            } else if (const auto* text = std::get_if<std::string>(&event)) {
                translator.Text(*text, keys);
            } else {
                translator.FocusLost();
            }
        }
        translator.Flush(keys);
        typematic.Poll(At(ms), keys);
        while (keys.Waiting()) codes.push_back(keys.Read());
    }
    return codes;
}

// A press of `keysym` at 0 with its text, and the display's own repeats every 40 ms after
// 300 ms until the key-up at `up_ms` (600 ms: the backend's repeats come at 500 and 592).
std::vector<Timed> HeldWithDisplayRepeats(SDL_Keysym keysym, const std::string& text,
                                          int up_ms = 600) {
    std::vector<Timed> events{{0, Down{keysym}}};
    if (!text.empty()) events.push_back({0, text});
    for (int ms = 300; ms < up_ms; ms += 40) {
        events.push_back({ms, Down{keysym, true}});
        if (!text.empty()) events.push_back({ms, text});
    }
    events.push_back({up_ms, Up{keysym}});
    return events;
}

TEST(HeldKeys, RepeatTheCodeThePressGave) {
    struct Case {
        const char* name;
        SDL_Keysym keysym;
        std::string text;
        Codes press;  // once for the press; the two repeats give it again
    };
    const Case cases[] = {
        {"letter", Letter('t'), "t", {'t'}},
        {"letter with Shift", Letter('t', KMOD_LSHIFT), "T", {'T'}},
        {"letter with Caps Lock", Letter('t', KMOD_CAPS), "T", {'T'}},
        {"e acute from the layout", Key(SDL_SCANCODE_2, 0xE9), "\xC3\xA9", {130}},
        {"keypad digit by its text", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), "8", {'8'}},
        {"keypad arrow without text", Key(SDL_SCANCODE_KP_8, SDLK_KP_8), "", {0, 72}},
        {"function key", Key(SDL_SCANCODE_F1, SDLK_F1), "", {0, 59}},
        {"Alt+1, its text eaten", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), "1", {0, 120}},
        {"Ctrl+letter", Letter('c', KMOD_LCTRL), "", {3}},
        {"Space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), " ", {' '}},
    };
    for (const auto& c : cases) {
        Codes expected;
        for (int n = 0; n < 3; ++n) expected.insert(expected.end(), c.press.begin(), c.press.end());
        EXPECT_EQ(Hold(HeldWithDisplayRepeats(c.keysym, c.text), 1500), expected) << c.name;
    }
}

TEST(HeldKeys, PressesThatGiveNothingStopTheHeldKey) {
    struct Case {
        const char* name;
        SDL_Keysym keysym;
        std::string text;
    };
    const Case cases[] = {
        // Code page 437 has no euro sign.
        {"a character the PC lacks", Key(SDL_SCANCODE_E, SDLK_e, KMOD_MODE), "\xE2\x82\xAC"},
        {"a combination with no code", Key(SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT), ""},
        {"a dead key, its text still to come", Key(SDL_SCANCODE_EQUALS, 0x40000000 | 0x1FF), ""},
    };
    for (const auto& c : cases) {
        std::vector<Timed> events{
            {0, Down{Letter('t')}}, {0, std::string("t")}, {300, Down{c.keysym}}};
        if (!c.text.empty()) events.push_back({300, c.text});
        EXPECT_EQ(Hold(events, 1500), Codes{'t'}) << c.name;
    }
}

TEST(HeldKeys, WhatStopsTheRepeatAndWhatDoesNot) {
    const SDL_Keysym t = Letter('t');
    const SDL_Keysym u = Letter('u');
    struct Case {
        const char* name;
        std::vector<Timed> events;
        Codes codes;
    };
    const Case cases[] = {
        {"its key-up", {{0, Down{t}}, {0, std::string("t")}, {550, Up{t}}}, {'t', 't'}},
        {"a key-up in the batch of its press",
         {{0, Down{t}}, {0, std::string("t")}, {0, Up{t}}},
         {'t'}},
        {"losing the keyboard",
         {{0, Down{t}}, {0, std::string("t")}, {550, LoseFocus{}}},
         {'t', 't'}},
        {"Shift pressed and let go while it is held",
         {{0, Down{t}}, {0, std::string("t")}, {200, Down{kShift}}, {300, Up{kShift}}},
         {'t', 't', 't', 't', 't'}},
        {"a second key takes over, and its key-up stops it though the first is down",
         {{0, Down{t}},
          {0, std::string("t")},
          {100, Down{u}},
          {100, std::string("u")},
          {700, Up{u}}},
         {'t', 'u', 'u', 'u'}},
        {"the first key's key-up leaves the second repeating",
         {{0, Down{t}},
          {0, std::string("t")},
          {100, Down{u}},
          {100, std::string("u")},
          {150, Up{t}}},
         {'t', 'u', 'u', 'u', 'u'}},
    };
    // Up to 800 ms: repeats due at 500, 592, 684 and 776 after a press at 0; 600, 692 and 784
    // after one at 100.
    for (const auto& c : cases) EXPECT_EQ(Hold(c.events, 800), c.codes) << c.name;
}

}  // namespace
}  // namespace platform::sdl
