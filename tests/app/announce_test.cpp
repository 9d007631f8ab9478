// What the program announces as it runs, keys in and the announcement log out.
#include <cerrno>
#include <cmath>
#include <functional>
#include <ostream>

#include "app/announcements.h"
#include "platform/hardware.h"
#include "support/file_faults.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace headless {

void PrintTo(const Announcement& said, std::ostream* out) {
    *out << said.at_ms << " ms: " << said.text;
}

}  // namespace headless

namespace test {
namespace {

using namespace platform;  // the key codes and the keyboard's pace

using headless::Announcement;

const ScriptedInput kSave = Extended(kF2);
const ScriptedInput kLoad = Extended(kF3);

std::vector<std::string> Said() {
    std::vector<std::string> texts;
    for (const Announcement& said : headless::Announcements()) texts.push_back(said.text);
    return texts;
}

using AnnounceTest = ScenarioTest;

// The start-up's waits: the first pass comes after them.
constexpr std::uint64_t kStartMs = 800;

// Pitch steps and delays, two fields edited, a recording played, saved and loaded, and Esc.
// F2, F3 and Esc wait for the playback, which would take them as its keys.
std::vector<ScriptedInput> ARoundOfUse() {
    return Concat({Keys("5+5"),
                   Keys("]]["),
                   {Extended(kF1)},
                   Keys("song1"),
                   {Code(kEnter)},
                   {Extended(kAlt1)},
                   Keys("Art"),
                   {Code(kEnter)},
                   Recording("ceg"),
                   {Code(kSpace)},
                   {kSave.At(9000), kLoad.At(9500), Code(kEsc).At(10000)}});
}

TEST_F(AnnounceTest, ARoundOfUseSaysEachChangeOnce) {
    const auto result = Run(ARoundOfUse());
    EXPECT_TRUE(result.ended);
    // The letters come one after the other and the playback's tones are the song's: no
    // frequency is said.
    EXPECT_EQ(Said(), (std::vector<std::string>{
                          "Pitch step 500 hertz.",
                          "Pitch step 501 hertz.",
                          "Pitch step 500 hertz.",
                          "Delay 110 milliseconds.",
                          "Delay 120 milliseconds.",
                          "Delay 110 milliseconds.",
                          "Editing the file name, up to 8 characters; Enter ends.",
                          "File name: song1.",
                          "Editing the artist, up to 15 characters; Enter ends.",
                          "Artist: Art.",
                          "Pitch step 100 hertz.",
                          "Recording.",
                          "Recording ended: 3 tones.",
                          "Playing.",
                          "Playback ended.",
                          "Saved song1.raw.",
                          "Loaded song1.raw: 3 tones, delay 110 milliseconds. Artist: Art.",
                          "Vrandolk has ended.",
                      }));
}

TEST_F(AnnounceTest, InCzechTheSameRoundSaysTheSameInCzech) {
    sentence::SetLanguage(screen::Language::Czech);
    const auto result = Run(ARoundOfUse());
    sentence::SetLanguage(screen::Language::English);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(Said(), (std::vector<std::string>{
                          "Vyska tonu 500 hertzu.",
                          "Vyska tonu 501 hertzu.",
                          "Vyska tonu 500 hertzu.",
                          "Spozdeni 110 milisekund.",
                          "Spozdeni 120 milisekund.",
                          "Spozdeni 110 milisekund.",
                          "Upravuje se nazev souboru, nejvyse 8 znaku; Enter ukonci.",
                          "Nazev souboru: song1.",
                          "Upravuje se interpret, nejvyse 15 znaku; Enter ukonci.",
                          "Interpret: Art.",
                          "Vyska tonu 100 hertzu.",
                          "Nahravani.",
                          "Nahravani skonceno: 3 tony.",
                          "Prehravani.",
                          "Prehravani skonceno.",
                          "Ulozeno song1.raw.",
                          "Nacteno song1.raw: 3 tony, spozdeni 110 milisekund. Interpret: Art.",
                          "Vrandolk skoncil.",
                      }));
}

TEST_F(AnnounceTest, AnEditSaysItsFieldAndThenItsText) {
    struct Case {
        std::vector<ScriptedInput> keys;
        std::vector<std::string> said;
    };
    const std::string kFileName = "Editing the file name, up to 8 characters; Enter ends.";
    const Case cases[] = {
        {Concat({Keys("1"), {Extended(kF1)}, Keys("abcdefgh")}),  // ends by itself at 8
         {"Pitch step 100 hertz.", kFileName, "File name: abcdefgh."}},
        {Concat({Keys("1"), {Extended(kF1), Code(kEnter)}}),
         {"Pitch step 100 hertz.", kFileName, "File name left empty."}},
        {Concat({Keys("1"), {Extended(kAlt6)}, Keys("x y"), {Code(kEnter)}}),
         {"Pitch step 100 hertz.", "Editing the notes, up to 15 characters; Enter ends.",
          "Notes: x y."}},
        // A recording or a playback leaves the fields alone.
        {Concat({Keys("1"), {Code(kEnter), Extended(kF1)}}),
         {"Pitch step 100 hertz.", "Recording."}},
    };
    for (const Case& c : cases) {
        Fresh();
        Run(c.keys);
        EXPECT_EQ(Said(), c.said);
    }
}

TEST_F(AnnounceTest, APlaybackOrARecordingSaysHowItEnded) {
    struct Case {
        const char* what;
        bool working_file;  // 50 tones of 100 ms
        std::vector<ScriptedInput> keys;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"to its end",
         true,
         {Key('1'), Code(kSpace)},
         {"Pitch step 100 hertz.", "Playing.", "Playback ended."}},
        {"by a Space in it",
         true,
         {Key('1'), Code(kSpace), Code(kSpace).At(1000)},
         {"Pitch step 100 hertz.", "Playing.", "Playback stopped."}},
        {"by a Space before a working file came",
         false,
         {Key('1'), Code(kSpace), Code(kSpace).At(5000)},
         {"Pitch step 100 hertz.", "Playing.", "Playback stopped."}},
        {"a recording by its 557th tone",
         false,
         Concat({Keys("1"), {Code(kEnter)}, Keys(std::string(557, 'z'))}),
         {"Pitch step 100 hertz.", "Recording.", "Recording ended: 556 tones, the graph is full."}},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.working_file) WriteFile("vrandolk.tmp", SongOfTones(std::vector<int>(50, 1000)));
        Run(c.keys);
        EXPECT_EQ(Said(), c.said) << c.what;
    }
}

TEST_F(AnnounceTest, ALoadSaysWhatItGotAndAFailedLoadOrAnEndWhy) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::vector<ScriptedInput> keys;
        std::string last_said;
        int exit_code;  // -1: the program runs on
    };
    const auto song = [this] {
        WriteFile("output.raw", SongFile({"Art", "-", "-", "-", "-", "-"}, 150, {200, 400}));
    };
    const Case cases[] = {
        {"a load",
         song,
         {kLoad},
         "Loaded output.raw: 2 tones, delay 150 milliseconds. Artist: Art.",
         -1},
        {"a load of no song",
         [] {},
         {kLoad},
         "Cannot load output.raw: it is missing or cannot be read.",
         -1},
        {"a load without a working file",
         [&] {
             song();
             FailFileCalls("create", "vrandolk.tmp", EACCES);
         },
         {kLoad},
         "Cannot load output.raw: the working file cannot be written.",
         -1},
        {"a save of nothing",
         [] {},
         {kSave},
         "Cannot save output.raw: there is no working file. Disk error. Vrandolk has ended.",
         2},
        {"a save refused", [] { FailFileCalls("create", "output.raw", EACCES); },
         Concat({Recording("abc"), {kSave}}),
         "Cannot save output.raw: it cannot be written. Disk error. Vrandolk has ended.", 2},
        {"a save whose copy cannot take the earlier song's place",
         [&] {
             song();
             FailFileCalls("rename", "output.raw", EACCES);
         },
         Concat({Recording("abc"), {kSave}}),
         "Cannot save output.raw: it cannot be written. Disk error. Vrandolk has ended.", 2},
        {"a recording refused",
         [] { FailFileCalls("create", "vrandolk.tmp", EACCES); },
         {Code(kEnter)},
         "Cannot record: vrandolk.tmp cannot be written. Disk error. Vrandolk has ended.",
         2},
        {"the window closed", [] {}, {headless::CloseWindow()}, "Vrandolk has ended.", 0},
        {"Esc", [] {}, {Code(kEsc)}, "Vrandolk has ended.", 0},
        {"no screen",
         [] { headless::SetGraphicsFails(true); },
         {},
         "The screen cannot be opened. Vrandolk has ended.",
         1},
    };
    for (const Case& c : cases) {
        Fresh();
        c.setup();
        const auto result = Run(Concat({{Key('1')}, c.keys}));
        EXPECT_EQ(result.ended ? result.exit_code : -1, c.exit_code) << c.what;
        ASSERT_FALSE(Said().empty()) << c.what;
        EXPECT_EQ(Said().back(), c.last_said) << c.what;
    }
}

// The keys of a letter held from `from_ms` for `held_ms`, at the keyboard's pace.
std::vector<ScriptedInput> Held(char letter, std::uint64_t from_ms, std::uint64_t held_ms) {
    std::vector<ScriptedInput> keys{Key(letter).At(from_ms)};
    const double every_ms = 1000.0 / kTypematicRateHz;
    for (double at = static_cast<double>(kTypematicDelay.count()); at < held_ms; at += every_ms) {
        keys.push_back(Key(letter).At(from_ms + static_cast<std::uint64_t>(std::lround(at))));
    }
    return keys;
}

// A letter's frequency shows after its 100 ms; it is said half a second later if no key came.
TEST_F(AnnounceTest, AFrequencyIsSaidOnlyOnceTheKeysRest) {
    struct Case {
        const char* what;
        std::vector<ScriptedInput> keys;
        std::vector<Announcement> said;
    };
    const Announcement step{kStartMs, "Pitch step 100 hertz."};
    const Case cases[] = {
        {"a letter alone", {Key('1'), Key('g').At(1000)}, {step, {1600, "600 hertz."}}},
        {"Shift doubles it", {Key('1'), Key('G').At(1000)}, {step, {1600, "1200 hertz."}}},
        {"a letter 450 ms after the last one showed, then one 600 ms after",
         {Key('1'), Key('c').At(1000), Key('e').At(1550), Key('g').At(2250)},
         {step, {2150, "400 hertz."}, {2850, "600 hertz."}}},
        {"any key",
         {Key('1'), Key('g').At(1000), Key(']').At(1300)},
         {step, {1300, "Delay 110 milliseconds."}}},
        {"a key with nothing to say", {Key('1'), Key('g').At(1000), Key('.').At(1300)}, {step}},
        {"a key that came in the tone's 100 ms, and what it says",
         {Key('1'), Key('g').At(1000), Key(']').At(1050)},
         {step, {1100, "Delay 110 milliseconds."}}},
    };
    for (const Case& c : cases) {
        Fresh();
        Run(c.keys);
        EXPECT_EQ(headless::Announcements(), c.said) << c.what;
    }
}

// The letter's keys queue behind its passes here, where a display's repeat would not: the last
// one sounds some time after it came.
TEST_F(AnnounceTest, AHeldLetterIsSaidOnceItIsLetGo) {
    const auto keys = Concat({{Key('1')}, Held('g', 1000, 3000)});
    Run(keys);
    const auto& said = headless::Announcements();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].text, "600 hertz.");
    EXPECT_GE(said[1].at_ms, *keys.back().at_ms + 600);
    std::uint64_t last_tone_ms = 0;
    for (const SpeakerEvent& event : headless::SpeakerLog()) {
        if (event.kind == SpeakerEvent::Kind::Start) last_tone_ms = event.at_ms;
    }
    EXPECT_EQ(said[1].at_ms, last_tone_ms + 600) << "half a second after the last tone's 100 ms";
}

}  // namespace
}  // namespace test
