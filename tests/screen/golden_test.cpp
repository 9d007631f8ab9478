// The whole screen against committed images. VRANDOLK_UPDATE_GOLDEN=1 rewrites them; a
// mismatch writes the actual picture and a diff beside the build.
#include <cstdlib>

#include "backends/headless/png.h"
#include "screen/language.h"
#include "support/scenario.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using GoldenTest = ScenarioTest;

headless::IndexedImage& Snapshot() {
    static headless::IndexedImage image;
    return image;
}

void ExpectScreenMatches(const std::string& name, const headless::IndexedImage& actual) {
    const std::string golden = std::string(VRANDOLK_TEST_DATA_DIR) + "/golden/" + name + ".png";
    if (std::getenv("VRANDOLK_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(headless::WritePng(golden, actual));
        return;
    }
    const auto expected = headless::ReadPng(golden);
    ASSERT_TRUE(expected.has_value()) << "no golden image " << golden;
    ASSERT_EQ(expected->pixels.size(), actual.pixels.size());
    headless::IndexedImage diff = actual;
    int mismatches = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        const bool same = actual.pixels[i] == expected->pixels[i];
        mismatches += same ? 0 : 1;
        diff.pixels[i] = same ? (actual.pixels[i] == 0 ? 0 : 8) : 12;  // mismatches in LightRed
    }
    if (mismatches == 0) return;
    const std::string out = std::string(VRANDOLK_TEST_OUTPUT_DIR) + "/" + name;
    std::filesystem::create_directories(VRANDOLK_TEST_OUTPUT_DIR);
    headless::WritePng(out + ".actual.png", actual);
    headless::WritePng(out + ".diff.png", diff);
    ADD_FAILURE() << mismatches << " pixels differ from " << golden << "; see " << out
                  << ".actual.png and .diff.png";
}

TEST_F(GoldenTest, ScreenAfterTheFirstPass) {
    Run({});
    ExpectScreenMatches("first_pass", headless::CaptureScreen());
}

TEST_F(GoldenTest, ScreenAfterTheFirstPassInEnglish) {
    screen::SetLanguage(screen::Language::English);
    Run({});
    screen::SetLanguage(screen::Language::Czech);
    ExpectScreenMatches("first_pass_english", headless::CaptureScreen());
}

TEST_F(GoldenTest, ScreenWhileAPlayedKeyIsLit) {
    // Pitch step 500; G sounds 3000 Hz. The wait of its tone ends at 1100 ms.
    headless::SetWaitObserver([] {
        if (headless::NowMs() == 1100) Snapshot() = headless::CaptureScreen();
    });
    Run({Key('5'), Key('g').At(1000)});
    ExpectScreenMatches("key_lit", Snapshot());
}

// The editor: on no song, on a full song scrolled to its end, and with a selection, in either
// language.
std::vector<ScriptedInput> EditorOf(const std::vector<ScriptedInput>& keys) {
    return Concat({{Extended(kF3), Extended(kF4)}, keys});
}

TEST_F(GoldenTest, TheEditor) {
    std::string full = "Skupina A\r\nJarni\r\n1999\r\n-\r\nPisen\r\n-\r\n150\r\n";
    for (int k = 0; k < 556; ++k) full += std::to_string(200 + (k * 37) % 900) + "\r\n";
    struct Case {
        const char* name;
        std::string song;  // output.raw; none: no song to load
        std::vector<ScriptedInput> keys;
    };
    const Case cases[] = {
        {"editor_empty", "", {Extended(kF4)}},
        {"editor_full_scrolled", full, EditorOf({Extended(79)})},
        {"editor_selection", full,
         EditorOf({Extended(80), Extended(80).Shift(), Extended(80).Shift(), Extended(80).Shift(),
                   Key('3')})},
    };
    for (const auto language : {screen::Language::Czech, screen::Language::English}) {
        for (const Case& c : cases) {
            Fresh();
            if (!c.song.empty()) WriteFile("output.raw", c.song);
            screen::SetLanguage(language);
            Run(c.keys);
            screen::SetLanguage(screen::Language::Czech);
            const bool english = language == screen::Language::English;
            ExpectScreenMatches(std::string(c.name) + (english ? "_english" : ""),
                                headless::CaptureScreen());
        }
    }
}

}  // namespace
}  // namespace test
