// The equalizer, the graph columns and the readouts, pixel by pixel.
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/views.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "screen/frame.h"
#include "screen/meters.h"
#include "support/scenario.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes
using screen::DrawGraphFrame;
using screen::DrawScreenFrame;

using gfx::PixelAt;

class MetersTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        gfx::ResetGraphics();
        app = AppState{};
    }
};

TEST_F(MetersTest, FormatNumberIsPlainDecimal) {
    for (const auto& [value, text] : {std::pair<std::uint16_t, const char*>{0, "0"},
                                      {7, "7"},
                                      {100, "100"},
                                      {65535, "65535"},
                                      {10000, "10000"}}) {
        EXPECT_EQ(FormatNumber(value).view(), text);
    }
}

TEST_F(MetersTest, EqualizerLinesFollowTheFrequency) {
    struct Case {
        std::uint16_t hz, bars;
        int lines, last_x, last_top;
        std::uint8_t last_colour;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {100, 0, 0, 0, 0, 0},
        {200, 0, 0, 0, 0, 0},
        {201, 1, 0, 0, 0, 0},
        {600, 2, 1, 229, 90, LightGreen},
        {1000, 2, 1, 229, 90, LightGreen},
        {1400, 4, 2, 231, 84, LightGreen},
        {13399, 33, 16, 259, 68, LightGreen},
        {13400, 34, 17, 261, 67, Green},
        {45000, 112, 56, 339, 58, LightRed},
        {65535, 164, 82, 391, 55, Red},
    };
    for (const Case& c : cases) {
        gfx::ResetGraphics();
        app.BarCount = 99;
        app.CurrentFrequency = c.hz;
        DrawEqualizer(app);
        EXPECT_EQ(app.BarCount, c.bars) << c.hz;
        int lines = 0;
        for (int x = 227; x <= 398; ++x) {
            const bool drawn = PixelAt(x, 95) != Black;
            lines += drawn;
            if (!drawn) continue;
            EXPECT_EQ((x - 227) % 2, 0) << "only even bars, x " << x;
            int top = 95;
            while (PixelAt(x, top - 1) != Black) --top;
            EXPECT_EQ(top, static_cast<int>(std::lround(95 - 7.9 * std::log(x - 227)))) << x;
            if (x == c.last_x) {
                EXPECT_EQ(top, c.last_top) << c.hz;
                EXPECT_EQ(PixelAt(x, 95), c.last_colour) << c.hz;
            }
        }
        EXPECT_EQ(lines, c.lines) << c.hz;
        if (c.lines == 0) continue;
        EXPECT_NE(PixelAt(c.last_x, 95), Black) << c.hz;
    }
}

TEST_F(MetersTest, EqualizerBarTopsAndColourBands) {
    struct Case {
        int i, top;
        std::uint8_t colour;
    };
    const Case cases[] = {{2, 90, LightGreen}, {4, 84, LightGreen},  {6, 81, LightGreen},
                          {8, 79, LightGreen}, {10, 77, LightGreen}, {20, 71, LightGreen},
                          {34, 67, Green},     {50, 64, Green},      {66, 62, Green},
                          {68, 62, Yellow},    {100, 59, LightRed},  {132, 56, LightRed},
                          {134, 56, Red},      {164, 55, Red}};
    app.CurrentFrequency = 65535;
    DrawEqualizer(app);
    for (const Case& c : cases) {
        EXPECT_EQ(PixelAt(227 + c.i, c.top), c.colour) << c.i;
        EXPECT_EQ(PixelAt(227 + c.i, c.top - 1), Black) << c.i;
    }
}

TEST_F(MetersTest, GraphColumnsTakeTheirColourAndHalfHeight) {
    struct Case {
        std::uint16_t hz, bars;
        int h;
        std::uint8_t colour;
    };
    const Case cases[] = {{0, 0, 0, LightGreen},      {632, 2, 0, LightGreen},
                          {633, 2, 1, LightGreen},    {13399, 33, 11, LightGreen},
                          {13400, 34, 11, Green},     {30000, 75, 24, Yellow},
                          {45000, 112, 36, LightRed}, {65535, 164, 52, Red}};
    DrawGraphFrame();
    app.GraphCursor = 42;
    for (const Case& c : cases) {
        const int x = app.GraphCursor;
        app.CurrentFrequency = c.hz;
        app.BarCount = c.bars;
        PlotToneColumn(app);
        EXPECT_EQ(app.GraphCursor, x + 1);
        for (int y = 185 - c.h; y <= 185 + c.h; ++y) EXPECT_EQ(PixelAt(x, y), c.colour) << c.hz;
        EXPECT_EQ(PixelAt(x, 185 - c.h - 1), Black) << c.hz;
        EXPECT_EQ(PixelAt(x, 185 + c.h + 1), Black) << c.hz;
    }
}

// The columns, text and shadow, that a readout covers between x_from and x_to.
std::pair<int, int> ColumnsOf(std::uint8_t colour, int x_from, int x_to, int y_from, int y_to) {
    int first = 9999, last = -1;
    for (int x = x_from; x <= x_to; ++x) {
        for (int y = y_from; y <= y_to; ++y) {
            if (PixelAt(x, y) != colour) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    return {first, last};
}

TEST_F(MetersTest, PitchReadoutIsRightAlignedOnColumn395) {
    struct Case {
        std::uint16_t step;
        int leftmost;  // the first column the number may use
    };
    for (const Case c :
         {Case{1, 388}, Case{42, 380}, Case{900, 372}, Case{2622, 364}, Case{65535, 356}}) {
        DrawScreenFrame();
        app.PitchStep = c.step;
        ShowPitchStep(app);
        const auto [first, last] = ColumnsOf(Brown, 320, 400, 24, 35);
        EXPECT_GE(first, c.leftmost) << c.step;
        EXPECT_LE(last, 395) << c.step;
        EXPECT_GE(last, 394) << c.step;
        EXPECT_LE(ColumnsOf(Black, 327, 398, 24, 35).second, 396) << "shadow, step " << c.step;
    }
}

using ReadoutScenarioTest = ScenarioTest;

TEST_F(ReadoutScenarioTest, DelayKeysWrapAndShowTheDelay) {
    Run(Concat({Keys(std::string(10, '[')), Keys("[")}));
    EXPECT_EQ(app.PlaybackDelay, 65526);
    const auto [first, last] = ColumnsOf(White, 457, 519, 76, 88);
    EXPECT_EQ(first, 488 - 20);  // five characters centred on 488
    EXPECT_LE(last, 488 + 19);
    Fresh();
    Run(Concat({Keys(std::string(10, '[')), Keys(std::string(65530 / 10, ']')), Keys("]")}));
    EXPECT_EQ(app.PlaybackDelay, 4);
}

TEST_F(ReadoutScenarioTest, FrequencyReadoutReplacesTheBarsAfterTheWait) {
    Run({Key('9'), Key('z').At(1000)});  // 22500 Hz
    EXPECT_EQ(app.CurrentFrequency, 22500);
    EXPECT_EQ(app.BarCount, 56);
    // The number is black without shadow on plain DarkGray, centred on (255, 60).
    const auto [first, last] = ColumnsOf(Black, 227, 398, 55, 98);
    EXPECT_GE(first, 255 - 20);
    EXPECT_LE(last, 255 + 19);
    EXPECT_EQ(ColumnsOf(LightGreen, 227, 398, 55, 98).second, -1) << "the bars are wiped";
}

}  // namespace
}  // namespace test
