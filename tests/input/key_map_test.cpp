// The shared key map as a browser feeds it: a key-down's place and meaning, named as the web's
// KeyboardEvent names them, and its text in its meaning. The window backend's SDL events go
// through the same map in tests/backends/sdl.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/key_map.h"

namespace input {
namespace {

using Codes = std::vector<std::uint8_t>;

struct Down {
    std::string place;
    std::string meaning;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

Codes Feed(const std::vector<Down>& downs) {
    Typematic typematic;
    KeyTranslator translator(typematic);
    KeyBuffer keys;
    for (const Down& down : downs) {
        BrowserKeyDown(translator, {down.place, down.meaning, down.shift, down.ctrl, down.alt},
                       false, {}, keys);
    }
    Codes codes;
    while (keys.Waiting()) codes.push_back(keys.Read());
    return codes;
}

TEST(BrowserKeys, EachKeyDownGivesItsCode) {
    struct Row {
        const char* name;
        std::vector<Down> downs;
        Codes codes;
    };
    const Row rows[] = {
        {"a", {{"KeyA", "a"}}, {'a'}},
        {"Shift+a", {{"ShiftLeft", "Shift", true}, {"KeyA", "A", true}}, {'A'}},
        {"e acute", {{"Digit2", "\xC3\xA9"}}, {130}},
        {"the euro sign, not in the code page", {{"KeyE", "\xE2\x82\xAC"}}, {}},
        // AltGr+Y on a German layout: the glyph of Esc, not Esc, which would end the program.
        {"a left arrow typed", {{"KeyY", "\xE2\x86\x90"}}, {}},
        {"a note typed (the glyph of Enter)", {{"KeyN", "\xE2\x99\xAA"}}, {}},
        {"a section sign typed (the glyph of 21)", {{"Digit3", "\xC2\xA7"}}, {}},
        {"a dead key, then its letter", {{"Equal", "Dead"}, {"KeyE", "\xC3\xA9"}}, {130}},
        {"space", {{"Space", " "}}, {' '}},
        {"Enter and keypad Enter", {{"Enter", "Enter"}, {"NumpadEnter", "Enter"}}, {13, 13}},
        {"Esc where the layout puts it", {{"CapsLock", "Escape"}}, {27}},
        {"F1, Shift+F1", {{"F1", "F1"}, {"F1", "F1", true}}, {0, 59, 0, 84}},
        {"Up", {{"ArrowUp", "ArrowUp"}}, {0, 72}},
        {"keypad 8 with Num Lock", {{"Numpad8", "8"}}, {'8'}},
        {"keypad 8 without", {{"Numpad8", "ArrowUp"}}, {0, 72}},
        {"keypad 5 without", {{"Numpad5", "Clear"}}, {}},
        {"keypad plus", {{"NumpadAdd", "+"}}, {'+'}},
        {"Ctrl+a", {{"KeyA", "a", false, true}}, {1}},
        {"Ctrl+a on AZERTY", {{"KeyQ", "a", false, true}}, {1}},
        {"Ctrl+Cyrillic es", {{"KeyC", "\xD1\x81", false, true}}, {3}},
        {"Alt+a on AZERTY goes by place", {{"KeyQ", "a", false, false, true}}, {0, 16}},
        {"Alt+1", {{"Digit1", "1", false, false, true}}, {0, 120}},
        {"Alt+0", {{"Digit0", "0", false, false, true}}, {0, 129}},
        {"Alt+comma gives nothing", {{"Comma", ",", false, false, true}}, {}},
        {"modifiers alone",
         {{"AltRight", "AltGraph"}, {"MetaLeft", "Meta"}, {"NumLock", "NumLock"}},
         {}},
    };
    for (const Row& row : rows) EXPECT_EQ(Feed(row.downs), row.codes) << row.name;
}

// Read whole, a key keeps the modifiers it went down with: the editor tells Shift+Up from Up
// and Ctrl+Shift+Z from Ctrl+Z, which the codes alone do not.
TEST(BrowserKeys, AKeyReadWholeKeepsItsModifiers) {
    struct Row {
        const char* name;
        Down down;
        PcKey whole;
    };
    const Row rows[] = {
        {"Up", {"ArrowUp", "ArrowUp"}, {0, 72, 0}},
        {"Shift+Up", {"ArrowUp", "ArrowUp", true}, {0, 72, kShiftHeld}},
        {"Ctrl+Up", {"ArrowUp", "ArrowUp", false, true}, {0, 141, kCtrlHeld}},
        {"Ctrl+Shift+Down",
         {"ArrowDown", "ArrowDown", true, true},
         {0, 145, kShiftHeld | kCtrlHeld}},
        {"Shift+End", {"End", "End", true}, {0, 79, kShiftHeld}},
        {"Ctrl+Z", {"KeyZ", "z", false, true}, {26, 0, kCtrlHeld}},
        {"Ctrl+Shift+Z", {"KeyZ", "Z", true, true}, {26, 0, kShiftHeld | kCtrlHeld}},
        {"Shift+a typed", {"KeyA", "A", true}, {'A', 0, kShiftHeld}},
        {"a typed", {"KeyA", "a"}, {'a', 0, 0}},
    };
    for (const Row& row : rows) {
        Typematic typematic;
        KeyTranslator translator(typematic);
        KeyBuffer keys;
        const Down& d = row.down;
        BrowserKeyDown(translator, {d.place, d.meaning, d.shift, d.ctrl, d.alt}, false, {}, keys);
        ASSERT_TRUE(keys.Waiting()) << row.name;
        EXPECT_EQ(keys.ReadWhole(), row.whole) << row.name;
        EXPECT_FALSE(keys.Waiting()) << row.name << ": one key, read whole";
    }
    // Read a code at a time, an extended key's second code still comes with its modifiers.
    KeyBuffer keys;
    keys.Push({0, 72, kShiftHeld});
    EXPECT_EQ(keys.Read(), 0);
    EXPECT_EQ(keys.ReadWhole(), (PcKey{0, 72, kShiftHeld}));
}

TEST(BrowserKeys, AltEnterIsTheFullScreenSwitch) {
    EXPECT_TRUE(SwitchesFullScreen({"Enter", "Enter", false, false, true}));
    EXPECT_TRUE(SwitchesFullScreen({"NumpadEnter", "Enter", false, false, true}));
    EXPECT_FALSE(SwitchesFullScreen({"Enter", "Enter"}));
}

}  // namespace
}  // namespace input
