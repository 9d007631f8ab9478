#include <gtest/gtest.h>

#include "backends/sdl/frame_diff.h"

namespace platform::sdl {
namespace {

struct Changes {
    gfx::ScreenChanges changes;
    Changes& Set(int x, int y) {
        changes.Note(y, x, x);
        return *this;
    }
    FrameChanges Rects() const { return ChangedRects(changes); }
};

TEST(FrameDiff, AnUnchangedFrameHasNothingToSend) { EXPECT_EQ(Changes{}.Rects().count, 0); }

TEST(FrameDiff, OnePixelIsOneRectangleOfOnePixel) {
    const auto rects = Changes{}.Set(10, 20).Rects();
    ASSERT_EQ(rects.count, 1);
    EXPECT_EQ(rects.rects[0], (ImageRect{10, 20, 1, 1}));
}

TEST(FrameDiff, NearbyRowsJoinAndTheBandIsAsWideAsItsChanges) {
    const auto rects = Changes{}
                           .Set(5, 3)
                           .Set(40, 9)  // 6 rows further: the same band
                           .Set(0, 30)  // far below: a band of its own
                           .Set(639, 479)
                           .Rects();
    ASSERT_EQ(rects.count, 3);
    EXPECT_EQ(rects.rects[0], (ImageRect{5, 3, 36, 7}));
    EXPECT_EQ(rects.rects[1], (ImageRect{0, 30, 1, 1}));
    EXPECT_EQ(rects.rects[2], (ImageRect{639, 479, 1, 1}));
}

TEST(FrameDiff, AWholeScreenIsOneRectangle) {
    Changes all;
    all.changes.NoteAll();
    const auto rects = all.Rects();
    ASSERT_EQ(rects.count, 1);
    EXPECT_EQ(rects.rects[0], (ImageRect{0, 0, 640, 480}));
}

TEST(FrameDiff, PastTheLimitTheLastBandTakesInTheRest) {
    Changes c;
    for (int band = 0; band < 20; ++band) c.Set(band, band * 10);  // 9 unchanged rows apart
    const auto rects = c.Rects();
    ASSERT_EQ(rects.count, FrameChanges::kMaxRects);
    for (int i = 0; i + 1 < FrameChanges::kMaxRects; ++i) {
        EXPECT_EQ(rects.rects[i], (ImageRect{i, i * 10, 1, 1}));
    }
    EXPECT_EQ(rects.rects[7], (ImageRect{7, 70, 13, 121}));
}

}  // namespace
}  // namespace platform::sdl
