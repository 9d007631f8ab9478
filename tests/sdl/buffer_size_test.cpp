// The sound card's buffer size over a session: doubled by underruns close together, halved
// after quiet whiles that grow when a halving does not hold and shrink again when one does.
#include "platform/sdl/buffer_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sdl {
namespace {

struct Step {
    double at_s;
    bool underrun;  // else the time only passes
    int frames;     // what the device should have after it
};

TEST(BufferSize, FollowsTheUnderrunsAndTheQuietWhiles) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a quiet machine keeps the smallest", {{0, false, 64}, {3600, false, 64}}},
        {"lone underruns change nothing", {{10, true, 64}, {30, true, 64}, {50, true, 64}}},
        {"underruns close together double, a quiet while halves",
         {{10, true, 64}, {15, true, 128}, {44.9, false, 128}, {45, false, 64}}},
        {"underruns in a row stop at the largest",
         {{10, true, 64},
          {10.1, true, 128},
          {10.2, true, 256},
          {10.3, true, 256},
          {40.2, false, 256},
          {40.3, false, 128},
          {70.3, false, 64}}},
        {"a halving that does not hold doubles the quiet while",
         {{10, true, 64},
          {11, true, 128},
          {41, false, 64},
          {50, true, 64},
          {52, true, 128},
          {111.9, false, 128},
          {112, false, 64},
          {120, true, 64},
          {121, true, 128},
          {240.9, false, 128},
          {241, false, 64}}},
        {"a halving that holds halves it back",
         {{10, true, 64},
          {11, true, 128},
          {41, false, 64},
          {50, true, 64},
          {51, true, 128},
          {111, false, 64},
          {171, false, 64},
          {180, true, 64},
          {181, true, 128},
          {211, false, 64}}},
        {"the quiet while stops growing",
         {{0, true, 64},        {1, true, 128},    {31, false, 64},  {32, true, 64},
          {33, true, 128},      {93, false, 64},   {94, true, 64},   {95, true, 128},
          {215, false, 64},     {216, true, 64},   {217, true, 128}, {457, false, 64},
          {458, true, 64},      {459, true, 128},  {939, false, 64}, {940, true, 64},
          {941, true, 128},     {1901, false, 64}, {1902, true, 64}, {1903, true, 128},
          {2862.9, false, 128}, {2863, false, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferSize size(64, 256);
        EXPECT_EQ(size.Frames(), 64);
        int underruns = 0;
        for (const Step& step : c.steps) {
            const auto ns = static_cast<std::int64_t>(std::llround(step.at_s * 1e9));
            if (step.underrun) {
                size.Underrun(ns);
                ++underruns;
            } else {
                size.Tick(ns);
            }
            EXPECT_EQ(size.Frames(), step.frames) << "at " << step.at_s << " s";
        }
        EXPECT_EQ(size.Underruns(), underruns);
    }
}

TEST(BufferSize, AFixedSizeNeverChanges) {
    BufferSize size(240, 240);
    size.Underrun(1'000'000'000);
    size.Tick(100'000'000'000);
    EXPECT_EQ(size.Frames(), 240);
}

}  // namespace
}  // namespace platform::sdl
