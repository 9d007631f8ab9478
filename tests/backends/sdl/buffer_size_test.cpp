// The sound card's buffer size over a session: doubled by each underrun amid sound, halved
// after quiet whiles (no callback late enough for half the size to have run dry) that grow
// when a halving does not hold and shrink again when one does.
#include "backends/sdl/buffer_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sdl {
namespace {

enum What {
    kTime,      // the time only passes
    kUnderrun,  // a click
    kNearMiss,  // a callback late enough for half the buffers to have run dry
};

struct Step {
    double at_s;
    What what;
    int frames;  // what the device should have after it
};

TEST(BufferSize, FollowsTheUnderrunsAndTheQuietWhiles) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a quiet machine keeps the smallest", {{0, kTime, 64}, {3600, kTime, 64}}},
        {"an underrun doubles at once, a quiet while halves",
         {{10, kUnderrun, 128}, {39.9, kTime, 128}, {40, kTime, 64}, {3600, kTime, 64}}},
        {"underruns in a row stop at the largest",
         {{10, kUnderrun, 128},
          {10.1, kUnderrun, 256},
          {10.2, kUnderrun, 256},
          {40.1, kTime, 256},
          {40.2, kTime, 128},
          {70.2, kTime, 64}}},
        {"a halving that does not hold doubles the quiet while",
         {{10, kUnderrun, 128},
          {40, kTime, 64},
          {50, kUnderrun, 128},
          {109.9, kTime, 128},
          {110, kTime, 64},
          {120, kUnderrun, 128},
          {239.9, kTime, 128},
          {240, kTime, 64}}},
        {"a halving that holds halves it back",
         {{10, kUnderrun, 128},
          {40, kTime, 64},
          {50, kUnderrun, 128},
          {110, kTime, 64},
          {170, kTime, 64},
          {180, kUnderrun, 128},
          {210, kTime, 64}}},
        {"the quiet while stops growing",
         {{0, kUnderrun, 128},
          {30, kTime, 64},
          {31, kUnderrun, 128},
          {91, kTime, 64},
          {92, kUnderrun, 128},
          {212, kTime, 64},
          {213, kUnderrun, 128},
          {453, kTime, 64},
          {454, kUnderrun, 128},
          {934, kTime, 64},
          {935, kUnderrun, 128},
          {1895, kTime, 64},
          {1896, kUnderrun, 128},
          {2855.9, kTime, 128},
          {2856, kTime, 64}}},
        {"a near miss starts the quiet while again",
         {{10, kUnderrun, 128},
          {30, kNearMiss, 128},
          {59.9, kTime, 128},
          {60, kTime, 64},
          {70, kNearMiss, 64},
          {3600, kTime, 64}}},
        {"a near miss after a halving only postpones the next",
         {{10, kUnderrun, 128},
          {11, kUnderrun, 256},
          {41, kTime, 128},
          {50, kNearMiss, 128},
          {79.9, kTime, 128},
          {80, kTime, 64},
          {100, kUnderrun, 128},
          {159.9, kTime, 128},
          {160, kTime, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferSize size(64, 256);
        EXPECT_EQ(size.Frames(), 64);
        int underruns = 0;
        for (const Step& step : c.steps) {
            const auto ns = static_cast<std::int64_t>(std::llround(step.at_s * 1e9));
            switch (step.what) {
                case kTime:
                    size.Tick(ns);
                    break;
                case kUnderrun:
                    size.Underrun(ns);
                    ++underruns;
                    break;
                case kNearMiss:
                    size.NearMiss(ns);
                    break;
            }
            EXPECT_EQ(size.Frames(), step.frames) << "at " << step.at_s << " s";
        }
        EXPECT_EQ(size.Underruns(), underruns);
    }
}

TEST(BufferSize, OnlyUnderrunsCloseTogetherAreUrgent) {
    BufferSize size(64, 1024);
    EXPECT_FALSE(size.Urgent());
    size.Underrun(10'000'000'000);
    EXPECT_FALSE(size.Urgent()) << "a lone underrun waits for silence";
    size.Underrun(19'000'000'000);
    EXPECT_TRUE(size.Urgent()) << "a second within 10 s";
    size.Underrun(40'000'000'000);
    EXPECT_FALSE(size.Urgent()) << "the next one 21 s later is lone again";
}

TEST(BufferSize, TheFirstUnderrunIsLoneHoweverSoonItComes) {
    for (const std::int64_t at_ns : {0LL, 1'000'000LL, 1'000'000'000LL}) {
        BufferSize size(64, 1024);
        size.Underrun(at_ns);
        EXPECT_FALSE(size.Urgent()) << at_ns << " ns after the start";
        EXPECT_EQ(size.Frames(), 128);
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
