// A MIDI keyboard end to end on the headless backend: a held key sounds from its note-on to its
// note-off, the last key held wins, the wheel bends, the letter of the same tone lights, a
// recording takes a tone each pass, and the editor enters a step for each key struck.
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using headless::Midi;
using headless::NoteOff;
using headless::NoteOn;

// Pitch step 110: e sounds 440 Hz, A4.
std::vector<ScriptedInput> Step110() { return Concat({Keys("1"), Keys(std::string(10, '+'))}); }

// What the speaker did, a tone started again at the same pitch left out: (ms, Hz), 0 a stop.
std::vector<std::pair<std::uint64_t, int>> Heard() {
    std::vector<std::pair<std::uint64_t, int>> heard;
    for (const SpeakerEvent& event : headless::SpeakerLog()) {
        if (!heard.empty() && heard.back().second == event.hz) continue;
        heard.emplace_back(event.at_ms, event.hz);
    }
    return heard;
}

using MidiTest = ScenarioTest;

TEST_F(MidiTest, AHeldKeySoundsUntilItIsLetGo) {
    struct Case {
        const char* what;
        std::vector<ScriptedInput> inputs;
        std::vector<std::pair<std::uint64_t, int>> heard;
    };
    const Case cases[] = {
        {"one key, let go amid a pass",
         {NoteOn(69).At(1000), NoteOff(69).At(1250)},
         {{1000, 440}, {1250, 0}}},
        {"the last key held wins, and letting go brings back the other",
         {NoteOn(60).At(1000), NoteOn(69).At(1130), NoteOff(69).At(1170), NoteOff(60).At(1400)},
         {{1000, 262}, {1130, 440}, {1170, 262}, {1400, 0}}},
        {"the wheel bends it amid a pass",
         {NoteOn(69).At(1000), Midi(0xE0, 127, 127).At(1040), NoteOff(69).At(1300)},
         {{1000, 440}, {1040, 494}, {1300, 0}}},
        {"a letter typed while a key is held sounds its pass, then the key again",
         {NoteOn(69).At(1000), Key('b').At(1150), NoteOff(69).At(1500)},
         {{1000, 440}, {1200, 110}, {1300, 440}, {1500, 0}}},
    };
    for (const Case& c : cases) {
        Fresh();
        Run(Concat({Step110(), c.inputs}));
        EXPECT_EQ(Heard(), c.heard) << c.what;
    }
}

TEST_F(MidiTest, TheLetterOfTheSameToneLightsAndTheFrequencyShows) {
    // E's key box, as the keyboard's tests find it.
    static std::vector<std::uint8_t> e_during_waits;
    e_during_waits.clear();
    headless::SetWaitObserver([] { e_during_waits.push_back(gfx::PixelAt(137, 290)); });
    Run(Concat(
        {Step110(),
         {NoteOn(69).At(1000), NoteOff(69).At(1150), NoteOn(70).At(2000), NoteOff(70).At(2050)}}));
    headless::SetWaitObserver(nullptr);
    ASSERT_GE(e_during_waits.size(), 4u);
    const std::size_t first = e_during_waits.size() - 3;  // the waits of the three MIDI passes
    EXPECT_EQ(e_during_waits[first], platform::Green) << "A4 at step 110 is e's tone";
    EXPECT_EQ(e_during_waits[first + 1], platform::Green);
    EXPECT_EQ(e_during_waits[first + 2], platform::LightGray) << "A#4 is no letter's tone";
    EXPECT_EQ(app.CurrentFrequency, 466);
}

TEST_F(MidiTest, ARecordingTakesATonePerPassWhileAKeyIsHeld) {
    Run(Concat({Step110(),
                {Code(kEnter), NoteOn(69).At(1000), NoteOff(69).At(1350), NoteOn(60).At(2000),
                 NoteOff(60).At(2100), Code(kEnter).At(3000)}}));
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones({440, 440, 440, 440, 262}));
}

TEST_F(MidiTest, TheEditorEntersAStepForEachKeyStruck) {
    const ScriptedInput home = Extended(71);
    struct Case {
        const char* what;
        std::string recorded;
        std::vector<ScriptedInput> keys;
        std::vector<int> tones;
    };
    const Case cases[] = {
        {"each key sets the step at the cursor and moves on",
         "",
         {NoteOn(69), NoteOff(69), NoteOn(60), NoteOn(62), NoteOff(62), NoteOff(60)},
         {440, 262, 294}},
        {"over the steps there", "bc", {home, NoteOn(72), NoteOff(72)}, {523, 200}},
        {"with Shift it inserts",
         "bc",
         {home, NoteOn(72).Shift(), NoteOff(72).Shift()},
         {523, 100, 200}},
        {"the wheel, let-gos and the pedal enter nothing",
         "",
         {NoteOn(69), Midi(0xE0, 0, 0), NoteOff(69), Midi(0xB0, 64, 127)},
         {440}},
        {"an undo takes a key's step back", "b", {NoteOn(69), NoteOff(69), Code(26).Ctrl()}, {100}},
    };
    for (const Case& c : cases) {
        Fresh();
        Run(Concat(
            {Recording(c.recorded), {Extended(platform::kF4)}, c.keys, {Extended(platform::kF4)}}));
        EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones(c.tones)) << c.what;
    }
}

TEST_F(MidiTest, TheEditorSoundsAKeyWhileItIsHeld) {
    Run(Concat(
        {Recording(""), {Extended(platform::kF4), NoteOn(69).At(5000), NoteOff(69).At(5300)}}));
    const auto heard = Heard();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2], (std::pair<std::uint64_t, int>{5000, 440}));
    EXPECT_EQ(heard.back(), (std::pair<std::uint64_t, int>{5300, 0}));
}

}  // namespace
}  // namespace test
