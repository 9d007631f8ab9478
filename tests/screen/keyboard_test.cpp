// The on-screen keyboard: key boxes, letters, frequencies, the lit key.
#include "screen/keyboard.h"

#include "app/app_state.h"
#include "app/views.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "screen/meters.h"
#include "support/scenario.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using gfx::PixelAt;

struct KeyCentre {
    char letter;
    int x, y;
};

constexpr KeyCentre kCentres[] = {
    {'Q', 53, 300},  {'W', 106, 300}, {'E', 159, 300}, {'R', 212, 300}, {'T', 265, 300},
    {'Y', 318, 300}, {'U', 371, 300}, {'I', 424, 300}, {'O', 477, 300}, {'P', 530, 300},
    {'A', 75, 329},  {'S', 128, 329}, {'D', 181, 329}, {'F', 234, 329}, {'G', 287, 329},
    {'H', 340, 329}, {'J', 393, 329}, {'K', 446, 329}, {'L', 499, 329}, {'Z', 99, 358},
    {'X', 152, 358}, {'C', 205, 358}, {'V', 258, 358}, {'B', 311, 358}, {'N', 364, 358},
    {'M', 417, 358},
};

// The colour of the box inside its border, away from the texts.
std::uint8_t BoxColour(const KeyCentre& key) { return PixelAt(key.x - 22, key.y - 10); }

class KeyboardTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        gfx::ResetGraphics();
        app = AppState{};
        for (int k = 0; k < 26; ++k) app.ToneTable[k] = static_cast<std::uint16_t>(k * 1000);
    }
};

TEST_F(KeyboardTest, EveryKeyIsALightGrayBoxAtItsCentre) {
    DrawKeyboard(app);
    for (const KeyCentre& key : kCentres) {
        EXPECT_EQ(BoxColour(key), LightGray) << key.letter;
        EXPECT_EQ(PixelAt(key.x - 25, key.y - 13), LightGray) << key.letter;
        EXPECT_EQ(PixelAt(key.x + 25, key.y + 13), LightGray) << key.letter;
        EXPECT_EQ(PixelAt(key.x - 26, key.y), Black) << "the gap left of " << key.letter;
        EXPECT_EQ(PixelAt(key.x, key.y - 14), Black) << "the gap above " << key.letter;
    }
}

TEST_F(KeyboardTest, KeyShowsItsLetterInWhiteAndItsFrequencyInBoldBlack) {
    screen::DrawKey(99, 358, 'z', false, app.ToneTable);
    int white = 0, black = 0;
    for (int y = 358 - 10; y <= 358 - 3; ++y) {
        for (int x = 99 - 4; x <= 99 + 3; ++x) white += PixelAt(x, y) == White;
    }
    for (int y = 358 + 2; y <= 358 + 10; ++y) {
        for (int x = 99 - 20; x <= 99 + 20; ++x) black += PixelAt(x, y) == Black;
    }
    EXPECT_GT(white, 10) << "the capital Z";
    EXPECT_GT(black, 40) << "25000, bold";
    // Bold: every black text pixel has a black neighbour to its right.
    for (int y = 358 + 2; y <= 358 + 9; ++y) {
        for (int x = 99 - 20; x <= 99 + 19; ++x) {
            if (PixelAt(x, y) == Black && PixelAt(x - 1, y) != Black) {
                EXPECT_EQ(PixelAt(x + 1, y), Black) << x << "," << y;
            }
        }
    }
}

TEST_F(KeyboardTest, HighlightLightsTheKeyOfEitherCase) {
    for (const std::uint8_t code : {std::uint8_t{'h'}, std::uint8_t{'H'}, std::uint8_t{72}}) {
        DrawKeyboard(app);
        HighlightKey(app, code);
        for (const KeyCentre& key : kCentres) {
            EXPECT_EQ(BoxColour(key), key.letter == 'H' ? Green : LightGray)
                << key.letter << " for code " << int(code);
        }
    }
    DrawKeyboard(app);
    HighlightKey(app, '[');
    for (const KeyCentre& key : kCentres) EXPECT_EQ(BoxColour(key), LightGray);
}

using KeyboardScenarioTest = ScenarioTest;

TEST_F(KeyboardScenarioTest, APlayedKeyIsLitOnlyDuringItsTone) {
    static std::vector<std::uint8_t> lit_during_wait;
    lit_during_wait.clear();
    headless::SetWaitObserver([] {
        lit_during_wait.push_back(PixelAt(kCentres[12].x - 22, kCentres[12].y - 10));  // D
    });
    Run({Key('d').At(1000), Key('D'), Key('s')});
    // Start-up's two waits, then the waits of d, D and s.
    ASSERT_EQ(lit_during_wait.size(), 5u);
    EXPECT_EQ(lit_during_wait[2], Green);
    EXPECT_EQ(lit_during_wait[3], Green);
    EXPECT_EQ(lit_during_wait[4], LightGray) << "the next tone found the keyboard redrawn";
    EXPECT_EQ(PixelAt(kCentres[12].x - 22, kCentres[12].y - 10), LightGray);
}

TEST_F(KeyboardScenarioTest, IdlePassesRedrawNothingAndAPitchChangeRedrawsOnce) {
    static std::vector<std::uint64_t> draws_at_poll;
    draws_at_poll.clear();
    headless::SetPollObserver([] { draws_at_poll.push_back(gfx::Graphics().draw_count); });
    Run({Key('3').At(5000)});
    // The first pass draws; after it only the pass of "3" may.
    std::vector<std::uint64_t> drawn_by_pass;
    for (std::size_t i = 2; i < draws_at_poll.size(); ++i) {
        drawn_by_pass.push_back(draws_at_poll[i] - draws_at_poll[i - 1]);
    }
    const std::uint64_t before = gfx::Graphics().draw_count;
    ShowPitchStep(app);
    DrawKeyboard(app);
    const std::uint64_t readout_and_keyboard = gfx::Graphics().draw_count - before;
    // Passes: one idle until the key at 5000, the one of "3", then idle ones.
    ASSERT_GE(drawn_by_pass.size(), 3u);
    EXPECT_EQ(drawn_by_pass[0], 0u) << "an idle pass draws nothing";
    EXPECT_EQ(drawn_by_pass[1], readout_and_keyboard) << "the readout and the keyboard, once";
    for (std::size_t i = 2; i < drawn_by_pass.size(); ++i) EXPECT_EQ(drawn_by_pass[i], 0u);
}

}  // namespace
}  // namespace test
