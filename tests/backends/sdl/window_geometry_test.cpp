#include <gtest/gtest.h>

#include "backends/sdl/window_geometry.h"

namespace platform::sdl {
namespace {

TEST(WindowGeometry, OpensAtTheLargestMultipleThatFitsWithItsFrame) {
    struct Row {
        int usable_w, usable_h, scale;
    };
    const Row rows[] = {
        {1024, 768, 1},  {1366, 768, 1},  {1920, 1080, 2}, {1920, 1050, 2}, {2560, 1440, 2},
        {3840, 2160, 4}, {1280, 1024, 1}, {1300, 1000, 1}, {640, 480, 1},   {320, 200, 1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(OpeningScale(row.usable_w, row.usable_h), row.scale)
            << row.usable_w << "x" << row.usable_h;
    }
}

TEST(WindowGeometry, ImageIsAWholeMultipleCentredInTheWindow) {
    struct Row {
        int out_w, out_h;
        ImageRect image;
    };
    const Row rows[] = {
        {640, 480, {0, 0, 640, 480}},
        {1024, 768, {192, 144, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1300, 1001, {10, 20, 1280, 960}},
        {2000, 960, {360, 0, 1280, 960}},
        {1279, 2000, {319, 760, 640, 480}},
        {3840, 2160, {640, 120, 2560, 1920}},
        // Smaller than the screen: shrunk, shape kept.
        {320, 240, {0, 0, 320, 240}},
        {400, 240, {40, 0, 320, 240}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FitImage(row.out_w, row.out_h), row.image) << row.out_w << "x" << row.out_h;
    }
}

}  // namespace
}  // namespace platform::sdl
