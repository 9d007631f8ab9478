// The sound card's buffer size over a session: doubled by each underrun amid sound, halved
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
        {"an underrun doubles at once, a quiet while halves",
         {{10, true, 128}, {39.9, false, 128}, {40, false, 64}, {3600, false, 64}}},
        {"underruns in a row stop at the largest",
         {{10, true, 128},
          {10.1, true, 256},
          {10.2, true, 256},
          {40.1, false, 256},
          {40.2, false, 128},
          {70.2, false, 64}}},
        {"a halving that does not hold doubles the quiet while",
         {{10, true, 128},
          {40, false, 64},
          {50, true, 128},
          {109.9, false, 128},
          {110, false, 64},
          {120, true, 128},
          {239.9, false, 128},
          {240, false, 64}}},
        {"a halving that holds halves it back",
         {{10, true, 128},
          {40, false, 64},
          {50, true, 128},
          {110, false, 64},
          {170, false, 64},
          {180, true, 128},
          {210, false, 64}}},
        {"the quiet while stops growing",
         {{0, true, 128},
          {30, false, 64},
          {31, true, 128},
          {91, false, 64},
          {92, true, 128},
          {212, false, 64},
          {213, true, 128},
          {453, false, 64},
          {454, true, 128},
          {934, false, 64},
          {935, true, 128},
          {1895, false, 64},
          {1896, true, 128},
          {2855.9, false, 128},
          {2856, false, 64}}},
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
