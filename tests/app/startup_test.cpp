// Start-up, the end through Esc, and the end when graphics cannot be opened.
#include "app/app_state.h"
#include "app/fatal.h"
#include "app/main_loop.h"
#include "gfx/framebuffer.h"
#include "support/scenario.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using StartupTest = ScenarioTest;

TEST_F(StartupTest, BannerLinesAndTheirWaitsComeBeforeGraphics) {
    const auto result = Run({Code(kEsc)});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    const auto& lines = headless::Console();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.substr(0, 13), "Vrandolk v1.0");
    EXPECT_EQ(lines[0].text.substr(13, 11), std::string(10, ' ') + "(");
    EXPECT_NE(lines[0].text.find("2002"), std::string::npos);
    EXPECT_EQ(lines[0].at_ms, 0u);
    EXPECT_EQ(lines[1].text, "\xFE Nahravam ...");
    EXPECT_EQ(lines[1].at_ms, 300u);
    EXPECT_EQ(lines[0].stream, ConsoleStream::Output);
    EXPECT_EQ(lines[1].stream, ConsoleStream::Output);
    EXPECT_EQ(headless::NowMs(), 800u);
    EXPECT_FALSE(headless::GraphicsOpen());
}

TEST_F(StartupTest, WithoutGraphicsItEndsWithExitCodeOneAndDrawsNothing) {
    headless::SetGraphicsFails(true);
    const auto result = Run({Code(kEsc)});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 1);
    const auto& lines = headless::Console();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "Nelze zavest VGA rezim 640x480x16");
    EXPECT_EQ(lines[2].stream, ConsoleStream::Error);
    EXPECT_EQ(gfx::Graphics().draw_count, 0u);
    for (const auto pixel : gfx::Graphics().pixels) ASSERT_EQ(pixel, 0);
    EXPECT_EQ(headless::InputsLeft(), 1u) << "no key is read";
}

TEST_F(StartupTest, EscAsTheFirstKeyLeavesAnEarlierWorkingFileAlone) {
    WriteFile("vrandolk.tmp", "left by an earlier run\r\n");
    const auto result = Run({Code(kEsc)});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ReadFile("vrandolk.tmp"), "left by an earlier run\r\n");
    EXPECT_EQ(app.PitchStep, 1);
    EXPECT_EQ(app.ShownPitchStep, 1) << "the first pass still builds the table";
    for (int k = 0; k < 26; ++k) EXPECT_EQ(app.ToneTable[k], k);
    EXPECT_EQ(app.PlaybackDelay, 100);
    EXPECT_EQ(InfoField(1).view(), "output");
    EXPECT_EQ(app.WorkingFileName.view(), "vrandolk.tmp");
    EXPECT_FALSE(headless::GraphicsOpen());
    EXPECT_EQ(headless::Console().size(), 2u) << "Esc writes nothing";
}

TEST_F(StartupTest, ShutDownDeletesTheFileOfABoundHandle) {
    WriteFile("vrandolk.tmp", "x\r\n");
    const auto result = headless::Run([this] {
        BindFile(app.WorkingFile, Text("vrandolk.tmp"));
        ShutDown(app);
    });
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(Exists("vrandolk.tmp"));
}

TEST_F(StartupTest, ShutDownWritesAnOpenRecordingOutBeforeDeletingIt) {
    const auto result = headless::Run([this] {
        BindFile(app.WorkingFile, Text("vrandolk.tmp"));
        ASSERT_TRUE(Opened(CreateFile(app.WorkingFile)));
        Guard(WriteLine(app.WorkingFile, Text("440")));
        ShutDown(app);
    });
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(Exists("vrandolk.tmp"));
}

TEST_F(StartupTest, ClosingTheWindowEndsTheProgramAsEscDoes) {
    const auto result = Run({Key('t'), headless::CloseWindow()});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(headless::GraphicsOpen());
}

TEST_F(StartupTest, TheCommandsLeaveTheirKeyForTheRestOfThePass) {
    // Esc is acted on only at the end of its pass; a digit is no letter and silences.
    const auto result = Run({Key('t').At(1000), Key('5'), Code(kEsc)});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(SpeakerChanges(), (std::vector<int>{19, 0}));
    EXPECT_EQ(app.PitchStep, 500);
    EXPECT_EQ(app.ToneTable[25], 12500) << "the pass of the digit rebuilt the table";
}

}  // namespace
}  // namespace test
