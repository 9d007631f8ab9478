#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/frame_diff.h"

namespace platform::sdl {
namespace {

constexpr int kW = 64;
constexpr int kH = 200;

struct Frames {
    std::vector<std::uint8_t> shown = std::vector<std::uint8_t>(kW * kH, 0);
    std::vector<std::uint8_t> now = std::vector<std::uint8_t>(kW * kH, 0);
    void Set(int x, int y) { now[y * kW + x] = 15; }
    FrameChanges Find() const { return FindChanges(shown.data(), now.data(), kW, 0, kH - 1); }
};

TEST(FrameDiff, AnUnchangedFrameHasNothingToSend) { EXPECT_EQ(Frames{}.Find().count, 0); }

TEST(FrameDiff, OnePixelIsOneRectangleOfOnePixel) {
    Frames f;
    f.Set(10, 20);
    const auto changes = f.Find();
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(changes.rects[0], (ImageRect{10, 20, 1, 1}));
}

TEST(FrameDiff, NearbyRowsJoinAndTheBandIsAsWideAsItsChanges) {
    Frames f;
    f.Set(5, 3);
    f.Set(40, 9);  // 6 rows further: the same band
    f.Set(0, 30);  // far below: a band of its own
    f.Set(63, 199);
    const auto changes = f.Find();
    ASSERT_EQ(changes.count, 3);
    EXPECT_EQ(changes.rects[0], (ImageRect{5, 3, 36, 7}));
    EXPECT_EQ(changes.rects[1], (ImageRect{0, 30, 1, 1}));
    EXPECT_EQ(changes.rects[2], (ImageRect{63, 199, 1, 1}));
}

// Rows are scanned a word at a time: a change on either side of a word's edge, at the row's
// ends and in a row whose width is no whole number of words is found to the pixel.
TEST(FrameDiff, TheChangedColumnsAreFoundExactlyAcrossWordEdges) {
    constexpr int kOddWidth = 61;
    const struct {
        int first, last;
    } cases[] = {{0, 0}, {7, 8}, {8, 15}, {3, 57}, {56, 60}, {60, 60}, {0, 60}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> shown(kOddWidth * 2, 0);
        std::vector<std::uint8_t> now = shown;
        now[kOddWidth + c.first] = 9;
        now[kOddWidth + c.last] = 9;
        const auto changes = FindChanges(shown.data(), now.data(), kOddWidth, 0, 1);
        ASSERT_EQ(changes.count, 1) << c.first << ".." << c.last;
        EXPECT_EQ(changes.rects[0], (ImageRect{c.first, 1, c.last - c.first + 1, 1}))
            << c.first << ".." << c.last;
    }
}

TEST(FrameDiff, OnlyTheRowsAskedForAreCompared) {
    Frames f;
    f.Set(1, 10);
    f.Set(2, 50);
    const auto changes = FindChanges(f.shown.data(), f.now.data(), kW, 20, 60);
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(changes.rects[0], (ImageRect{2, 50, 1, 1}));
}

TEST(FrameDiff, PastTheLimitTheLastBandTakesInTheRest) {
    Frames f;
    for (int band = 0; band < 20; ++band) f.Set(band, band * 10);  // 9 unchanged rows apart
    const auto changes = f.Find();
    ASSERT_EQ(changes.count, FrameChanges::kMaxRects);
    for (int i = 0; i + 1 < FrameChanges::kMaxRects; ++i) {
        EXPECT_EQ(changes.rects[i], (ImageRect{i, i * 10, 1, 1}));
    }
    EXPECT_EQ(changes.rects[7], (ImageRect{7, 70, 13, 121}));
}

}  // namespace
}  // namespace platform::sdl
