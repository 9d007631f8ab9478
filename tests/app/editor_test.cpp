// The editor end to end on the headless backend: keys in, the working file, the speaker and
// the screen out. Every edit is in the working file at once; undo and redo retrace them; Esc
// leaves the editor and never ends the program; the main screen's Ctrl+Z takes back a
// recording, a load or a visit to the editor.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the key codes

const ScriptedInput kLoad = Extended(platform::kF3);
const ScriptedInput kEditor = Extended(platform::kF4);
const ScriptedInput kUp = Extended(72);
const ScriptedInput kDown = Extended(80);
const ScriptedInput kHome = Extended(71);
const ScriptedInput kEnd = Extended(79);
const ScriptedInput kIns = Extended(82);
const ScriptedInput kDel = Extended(83);
const ScriptedInput kCtrlUp = Extended(141).Ctrl();
const ScriptedInput kBackspace = Code('\b');

ScriptedInput CtrlKey(char letter) {
    return Code(static_cast<std::uint8_t>(letter - 'a' + 1)).Ctrl();
}

// A recording of these letters at pitch step 100, then the editor with these keys, left.
std::vector<ScriptedInput> Edit(const std::string& recorded, std::vector<ScriptedInput> keys) {
    return Concat({Recording(recorded), {kEditor}, keys, {kEditor}});
}

using EditorTest = ScenarioTest;

TEST_F(EditorTest, EachKeyEditsTheWorkingFileAtOnce) {
    struct Case {
        const char* what;
        std::string recorded;
        std::vector<ScriptedInput> keys;
        std::vector<int> tones;
        int delay_ms = 100;
    };
    const Case cases[] = {
        {"a letter replaces the step and moves on", "bcd", {kDown, Key('e')}, {100, 400, 300}},
        {"past the last step a letter appends",
         "b",
         {kEnd, kDown, Key('c'), Key('D')},
         {100, 200, 600}},
        {"into an empty working file", "", {Key('b'), Key('c')}, {100, 200}},
        {"Del, Backspace, Ins", "bcde", {kDel, kDown, kBackspace, kIns}, {300, 300, 400}},
        {"a rest", "bc", {Key('.')}, {30000, 200}},
        {"select, copy, paste past the end",
         "bcd",
         {kDown.Shift(), kDown.Shift(), CtrlKey('c'), kEnd, kDown, CtrlKey('v')},
         {100, 200, 300, 100, 200}},
        {"cut", "bcd", {kDown, kDown.Shift(), CtrlKey('x')}, {100, 300}},
        {"a semitone up, then an octave", "b", {kCtrlUp, kCtrlUp.Shift()}, {212}},
        {"the selection transposed alone",
         "bb",
         {kDown.Shift(), Extended(145).Ctrl().Shift()},
         {50, 100}},
        {"undo and redo",
         "bcd",
         {Key('e'), Key('f'), CtrlKey('z'), CtrlKey('z'), CtrlKey('y')},
         {400, 200, 300}},
        {"redo by Ctrl+Shift+Z", "b", {Key('c'), CtrlKey('z'), CtrlKey('z').Shift()}, {200}},
        {"the delay", "b", {Key(']'), Key(']'), Key('[')}, {100}, 110},
        {"the pitch step changes the letters", "b", {Key('2'), Key('c')}, {400}},
    };
    for (const Case& c : cases) {
        Fresh();
        Run(Edit(c.recorded, c.keys));
        EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones(c.tones, c.delay_ms)) << c.what;
        EXPECT_EQ(app.PlaybackDelay, c.delay_ms) << c.what << ": the playback's delay too";
    }
}

TEST_F(EditorTest, EscLeavesTheEditorAndNeverEndsTheProgram) {
    const auto result = Run(Concat({Recording("bc"), {kEditor, Code(kEsc), kEditor, Code(kEsc)}}));
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones({100, 200})) << "nothing edited";
    const auto ended = Run(Concat({Recording("b"), {kEditor, Code(kEsc), Code(kEsc)}}));
    EXPECT_TRUE(ended.ended) << "Esc on the main screen still ends it";
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_FALSE(Exists("vrandolk.tmp"));
}

TEST_F(EditorTest, ALetterSoundsItsToneAndSpacePlaysFromTheCursor) {
    Run(Concat({Recording("bcd"), {kEditor, Key('f')}}));
    const std::vector<int> letter = SpeakerChanges();
    ASSERT_GE(letter.size(), 2u);
    EXPECT_EQ(std::vector<int>(letter.end() - 2, letter.end()), (std::vector<int>{500, 0}))
        << "it sounds, and is silent once the key is let go";
    Fresh();
    Run(Concat({Recording("bcd"), {kEditor, kDown, Code(kSpace)}}));
    const std::vector<int> played = SpeakerChanges();
    ASSERT_GE(played.size(), 3u);
    EXPECT_EQ(std::vector<int>(played.end() - 3, played.end()), (std::vector<int>{200, 300, 0}))
        << "from the second step";
    EXPECT_EQ(app.Playing, false);
}

TEST_F(EditorTest, WhatWouldPassTheBoundIsRefusedAndSaid) {
    WriteFile("output.raw", SongOfTones(std::vector<int>(556, 440)));
    Run({Key('1'), kLoad, kEditor, kEnd, kDown, Key('b'), kIns});
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones(std::vector<int>(556, 440)));
    const auto& said = headless::Announcements();
    ASSERT_FALSE(said.empty());
    bool refused = false;
    for (const auto& line : said) {
        refused = refused || line.text.find("556") != std::string::npos;
    }
    EXPECT_TRUE(refused) << "the refusal is said";
}

TEST_F(EditorTest, CtrlZOnTheMainScreenTakesBackARecordingALoadOrAVisit) {
    WriteFile("output.raw", SongOfTones({700, 800}));
    struct Case {
        const char* what;
        std::vector<ScriptedInput> keys;
        std::string working;  // empty: no working file
    };
    const Case cases[] = {
        {"the first recording: no working file again", Concat({Recording("b"), {CtrlKey('z')}}),
         ""},
        {"a second recording", Concat({Recording("b"), Recording("c"), {CtrlKey('z')}}),
         SongOfTones({100})},
        {"a load", Concat({Recording("b"), {kLoad, CtrlKey('z')}}), SongOfTones({100})},
        {"a visit", Concat({Recording("bc"), {kEditor, Key('e'), Key('f'), kEditor, CtrlKey('z')}}),
         SongOfTones({100, 200})},
        {"and back", Concat({Recording("b"), Recording("c"), {CtrlKey('z'), CtrlKey('y')}}),
         SongOfTones({200})},
    };
    for (const Case& c : cases) {
        Fresh();
        WriteFile("output.raw", SongOfTones({700, 800}));
        Run(c.keys);
        EXPECT_EQ(Exists("vrandolk.tmp"), !c.working.empty()) << c.what;
        if (!c.working.empty()) {
            EXPECT_EQ(ReadFile("vrandolk.tmp"), c.working) << c.what;
        }
    }
}

// A load in the editor keeps what the song file does not say as the editor had it, and leaves
// the main screen's redo to the visit; letters sound the pitch step's tones from the first key.
TEST_F(EditorTest, ALoadKeepsTheEditorsHeaderAndTheMainScreensRedo) {
    WriteFile("short.raw", "Art\r\nShort\r\n");  // texts only: no delay, no tones
    Run({kEditor, Key(']'), Extended(kF1), Key('s'), Key('h'), Key('o'), Key('r'), Key('t'),
         Code(kEnter), kLoad, Key('c'), kEditor});
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongFile({"Art", "Short", "-", "-", "-", "-"}, 110, {2}))
        << "the delay the editor set; c at the first pitch step";
    Fresh();
    Run(Concat({Recording("b"),
                {Extended(kF2)},
                Recording("c"),
                {CtrlKey('z'), kEditor, kLoad, kEditor, CtrlKey('y')}}));
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones({200})) << "the second recording is back";
}

// The voice and the page's live region hear what the screen shows: the step at the cursor once
// the keys rest (not each step passed on the way), what an edit did, an undo and a redo.
TEST_F(EditorTest, ItSaysTheStepOnceKeysRestAndWhatEachKeyDid) {
    constexpr std::uint64_t kLater = 20000;  // long after the recording
    Run(Concat({Recording("bcd"),
                {kEditor.At(kLater), kDown.At(kLater + 100), kDown.At(kLater + 200),
                 Key('f').At(kLater + 2000), CtrlKey('z').At(kLater + 4000),
                 CtrlKey('y').At(kLater + 6000), CtrlKey('z').At(kLater + 8000),
                 CtrlKey('z').At(kLater + 8100), kEditor.At(kLater + 10000),
                 kEditor.At(kLater + 11000), kEditor.At(kLater + 11700),
                 CtrlKey('z').At(kLater + 12000), CtrlKey('y').At(kLater + 14000)}}));
    std::vector<std::string> said;
    for (const auto& line : headless::Announcements()) {
        if (line.at_ms >= kLater) said.push_back(line.text);
    }
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Editor: 3 steps.",
                        "Step 3: 300 hertz.",  // the first step and the second are passed by
                        "Tone 500 hertz set.",
                        "After the last step, 3 steps.",
                        "Undone.",
                        "Step 3: 300 hertz.",  // the cursor back where the edit was
                        "Redone.",
                        "After the last step, 3 steps.",
                        "Undone.",
                        "Nothing to undo.",
                        "Step 3: 300 hertz.",
                        "Editor closed.",
                        "Editor: 3 steps.",
                        "Step 1: 100 hertz.",  // where it opens, once the keys rest
                        "Editor closed.",
                        "Undone.",  // on the main screen: the visit taken back
                        "Redone.",
                    }));
}

}  // namespace
}  // namespace test
