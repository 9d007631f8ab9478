// Saving the working file as a song file and loading song files, end to end.
#include <unistd.h>

#include <cerrno>

#include "app/app_state.h"
#include "core/replacement.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "support/file_faults.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using gfx::PixelAt;
const ScriptedInput kF2 = Extended(60);
const ScriptedInput kF3 = Extended(61);

// Records the tones of these letters at pitch step 100.
std::vector<ScriptedInput> Recording(const std::string& letters) {
    return Concat({Keys("1"), {Code(kEnter)}, Keys(letters), {Code(kEnter)}});
}

int GraphColumns() {
    int columns = 0;
    for (int x = 42; x <= 598; ++x) {
        for (int y = 131; y <= 239; ++y) {
            const std::uint8_t pixel = PixelAt(x, y);
            if (pixel != Black && pixel != DarkGray) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

using SaveLoadTest = ScenarioTest;

TEST_F(SaveLoadTest, SaveWithoutAWorkingFileEndsWithExitCode2) {
    const auto result = Run({kF2});
    ExpectDiskErrorEnd(result);
    EXPECT_TRUE(FileNames().empty());
}

TEST_F(SaveLoadTest, SaveCopiesTheWorkingFileAndReplacesAnEarlierSong) {
    Run(Concat({Recording("abc"), {kF2}}));
    EXPECT_EQ(ReadFile("output.raw"), ReadFile("vrandolk.tmp"));
    EXPECT_EQ(ReadFile("output.raw"), SongOfTones({0, 100, 200}));
    Fresh();
    WriteFile("output.raw", "an older song\r\n");
    Run(Concat({Recording("abc"), {kF2}, Recording("zz"), {kF2}}));
    EXPECT_EQ(ReadFile("output.raw"), SongOfTones({2500, 2500}));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "vrandolk.tmp"}));
}

TEST_F(SaveLoadTest, SaveUsesTheFileNameField) {
    Run(Concat({Recording("b"), {Extended(59)}, Keys("Song1"), {Code(kEnter), kF2}}));
    EXPECT_EQ(ReadFile("Song1.raw"), SongOfTones({100}));
    Fresh();
    Run(Concat({Recording("b"), {Extended(59), Code(kEnter), kF2}}));
    EXPECT_EQ(ReadFile(".raw"), SongOfTones({100})) << "an empty name leaves the extension";
}

TEST_F(SaveLoadTest, AFailedSaveLeavesTheEarlierSongIntact) {
    const std::string older = "an older song\r\n";
    struct Case {
        const char* fails;  // the save's call on output.raw that fails
        int error;
        int nth;
        int exit_code;
        bool replaced;  // the new song was in place before the failure
    };
    const Case cases[] = {
        {"check", EACCES, 1, 2, false}, {"create", EACCES, 1, 2, false},
        {"mode", EPERM, 1, 2, false},   {"write", ENOSPC, 1, 101, false},
        {"write", EIO, 3, 5, false},    {"flush", EIO, 1, 5, false},
        {"place", EACCES, 1, 2, false}, {"rename", EACCES, 1, 2, false},
        {"close", EIO, 1, 5, true},  // the copy's, once it is in place
        {"flush", EIO, 2, 5, true},  // the directory's, after the rename
    };
    // The copy is an unnamed file, or, where the file system has none, a hidden one beside the
    // song, which is never placed but renamed.
    for (const bool unnamed : {true, false}) {
        RefuseUnnamedFiles(!unnamed);
        for (const Case& c : cases) {
            if (!unnamed && std::string_view(c.fails) == "place") continue;
            const std::string what =
                std::string(unnamed ? "" : "named, ") + c.fails + " #" + std::to_string(c.nth);
            Fresh();
            WriteFile("output.raw", older);
            FailFileCalls(c.fails, "output.raw", c.error, c.nth, true);
            const auto result = Run(Concat({Recording("abc"), {kF2}}));
            ASSERT_TRUE(result.ended) << what;
            EXPECT_EQ(result.exit_code, c.exit_code) << what;
            EXPECT_EQ(ReadFile("output.raw"), c.replaced ? SongOfTones({0, 100, 200}) : older)
                << what;
            EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "vrandolk.tmp"}))
                << what << ": no partial copy is left";
        }
    }
    RefuseUnnamedFiles(false);
}

TEST_F(SaveLoadTest, ADirectoryAtTheSongsNameFailsTheSaveWithoutACopyLeft) {
    std::filesystem::create_directory(Path("output.raw"));
    const auto result = Run(Concat({Recording("abc"), {kF2}}));
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(std::filesystem::is_directory(Path("output.raw")));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "vrandolk.tmp"}));
}

TEST_F(SaveLoadTest, LoadSetsFieldsDelayGraphAndWorkingFile) {
    const std::string song =
        SongFile({"Skupina A", "Jarni", "1999", "-", "Pisen", "-"}, 150, {200, 400, 0, 1000});
    WriteFile("output.raw", song);
    Run({kF3});
    EXPECT_EQ(ReadFile("vrandolk.tmp"), song);
    EXPECT_EQ(InfoField(2).view(), "Skupina A");
    EXPECT_EQ(InfoField(5).view(), "-");
    EXPECT_EQ(InfoField(1).view(), "output");
    EXPECT_EQ(app.PlaybackDelay, 150);
    EXPECT_EQ(app.GraphCursor, 46);
    EXPECT_EQ(app.CurrentFrequency, 1000);
    EXPECT_EQ(app.BarCount, 2);
    EXPECT_EQ(GraphColumns(), 4);
    EXPECT_TRUE(headless::SpeakerLog().empty()) << "a load sounds nothing";
    EXPECT_FALSE(app.Recording || app.Playing || app.WorkingFileOpen);
}

TEST_F(SaveLoadTest, LoadTakesAtMost556Tones) {
    std::vector<int> tones(600);
    for (int i = 0; i < 600; ++i) tones[i] = 100 * (i % 50);
    WriteFile("output.raw", SongOfTones(tones));
    Run({kF3, Extended(59), Key('b'), Code(kEnter), kF2});
    EXPECT_EQ(GraphColumns(), 556);
    EXPECT_EQ(app.GraphCursor, 598);
    EXPECT_EQ(LinesOf(ReadFile("b.raw")).size(), 563u);
    EXPECT_EQ(LinesOf(ReadFile("output.raw")).size(), 607u) << "the song file is not changed";
    Fresh();
    WriteFile("output.raw", SongOfTones(tones));
    Run({kF3, Code(kSpace)});
    int starts = 0;
    for (const auto& event : headless::SpeakerLog())
        starts += event.kind == SpeakerEvent::Kind::Start;
    EXPECT_EQ(starts, 556 - 556 / 50 - 1) << "every tone but the zeros sounds";
}

TEST_F(SaveLoadTest, LoadOfShortAndOddFiles) {
    struct Case {
        const char* what;
        std::string song;
        std::uint16_t delay;
        const char* field2;
    };
    const Case cases[] = {
        {"empty", "", 120, ""},
        {"header only", SongFile({"A", "B", "C", "D", "E", "F"}, 90, {}), 90, "A"},
        {"delay not a number", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nslow\r\n", 0, "a"},
        {"two lines", "x\r\ny\r\n", 120, "x"},
    };
    for (const Case& c : cases) {
        Fresh();
        WriteFile("output.raw", c.song);
        Run(Concat({Recording("z"), {Key(']'), Key(']'), kF3}}));
        EXPECT_EQ(app.PlaybackDelay, c.delay) << c.what;
        EXPECT_EQ(InfoField(2).view(), c.field2) << c.what;
        EXPECT_EQ(ReadFile("vrandolk.tmp"), c.song) << c.what;
        EXPECT_EQ(GraphColumns(), 0) << c.what;
    }
}

TEST_F(SaveLoadTest, LoadOfAMissingSongChangesNothing) {
    Run(Concat({Recording("bc"), {kF3, Code(kSpace)}}));
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones({100, 200}));
    EXPECT_EQ(GraphColumns(), 2);
    EXPECT_EQ(SpeakerChanges(), (std::vector<int>{100, 200, 0, 100, 200, 0}));
}

TEST_F(SaveLoadTest, SaveAndLoadAreRefusedWhileRecordingOrPlaying) {
    WriteFile("output.raw", SongOfTones({3000}));
    Run(Concat({Keys("1"), {Code(kEnter)}, Keys("b"), {kF2}, Keys("c"), {kF3}, {Code(kEnter)}}));
    EXPECT_EQ(ReadFile("output.raw"), SongOfTones({3000}));
    EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones({100, 200}));
    EXPECT_EQ(SpeakerChanges(), (std::vector<int>{100, 0, 200, 0})) << "each silences";
    Fresh();
    WriteFile("output.raw", SongOfTones({3000}));
    Run({Code(kSpace), kF2, kF3});  // playing, waiting for a working file
    EXPECT_FALSE(Exists("vrandolk.tmp"));
    EXPECT_EQ(ReadFile("output.raw"), SongOfTones({3000}));
}

}  // namespace
}  // namespace test
