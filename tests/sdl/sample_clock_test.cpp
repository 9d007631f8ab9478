// The steady clock against simulated sound cards: exact tone lengths, and no event ever too
// late for the synth to place, whether the card keeps time, jitters, runs fast, slow or stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/sdl/sample_clock.h"

namespace platform::sdl {
namespace {

constexpr int kRateHz = 48000;
constexpr int kBuffer = 128;
constexpr int kLookahead = 32;
constexpr double kBufferNs = 1e9 * kBuffer / kRateHz;

std::int64_t Ms(double ms) { return std::llround(ms * 1e6); }

// A card whose k-th callback comes at callback_ns(k) and renders kBuffer samples.
class Card {
public:
    explicit Card(std::function<double(int)> callback_ns) : callback_ns_(std::move(callback_ns)) {
        clock_.Start(0);
    }

    // Runs the callbacks due by `now_ns`, then stamps an event there and checks that the synth
    // can still place it exactly.
    std::int64_t Post(std::int64_t now_ns) {
        RunUntil(now_ns);
        const std::int64_t sample = clock_.SampleFor(now_ns);
        EXPECT_GE(sample, rendered_ + kLookahead) << "too late at " << now_ns / 1e6 << " ms";
        return sample;
    }
    // How much later than the earliest exact sample an event at `now_ns` sounds.
    std::int64_t Slack(std::int64_t now_ns) { return Post(now_ns) - rendered_ - kLookahead; }

    std::int64_t Start(std::int64_t now_ns) {
        const std::int64_t sample = Post(now_ns);
        silent_ = false;
        return sample;
    }
    std::int64_t Stop(std::int64_t now_ns) {
        const std::int64_t sample = Post(now_ns);
        silent_ = true;
        return sample;
    }
    int Moves() const { return clock_.Moves(); }
    const SampleClock& Clock() const { return clock_; }

private:
    void RunUntil(std::int64_t now_ns) {
        for (;;) {
            const auto at = std::llround(callback_ns_(next_));
            if (at > now_ns) return;
            clock_.OnCallback(at, rendered_, silent_);
            rendered_ += kBuffer;
            ++next_;
        }
    }

    std::function<double(int)> callback_ns_;
    SampleClock clock_{kRateHz, kBuffer, kLookahead};
    std::int64_t rendered_ = 0;
    int next_ = 0;
    bool silent_ = true;
};

// Starts and stops a tone every few milliseconds for `ms`; every stamp is checked by Post.
void PlayStaccato(Card& card, double from_ms, double ms) {
    for (double at = from_ms; at < from_ms + ms; at += 7.3) {
        card.Start(Ms(at));
        card.Stop(Ms(at + 3.1));
    }
}

double Steady(int k) { return 10e6 + k * kBufferNs; }

TEST(SampleClock, ATimedCardKeepsEveryToneExact) {
    Card card(Steady);
    const std::int64_t start = card.Start(Ms(500.3));
    const std::int64_t stop = card.Stop(Ms(700.3));
    EXPECT_EQ(stop - start, 9600);  // 200 ms
    PlayStaccato(card, 701, 2000);
    const std::int64_t long_start = card.Start(Ms(2800));
    EXPECT_EQ(card.Stop(Ms(3800)) - long_start, 48000);
    EXPECT_EQ(card.Moves(), 0);
    // The latency: one buffer, the synth's lookahead and the jitter margin, 5.3 ms.
    EXPECT_EQ(card.Clock().LatencySamples(), 256);
}

TEST(SampleClock, LateCallbacksDoNotMoveTheMapping) {
    // Each callback up to 1.5 ms late, in a scrambled order; every 16 has one on time.
    Card card([](int k) { return Steady(k) + (k * 7919 % 16) * 0.1e6; });
    PlayStaccato(card, 20, 2000);
    const std::int64_t start = card.Start(Ms(2100.05));
    EXPECT_EQ(card.Stop(Ms(2350.05)) - start, 12000);
    EXPECT_EQ(card.Moves(), 0);
}

TEST(SampleClock, AFastCardNeverGetsAnEventTooLate) {
    // The disk driver with 2.7 ms buffers sleeps only 2 ms per buffer.
    Card card([](int k) { return Steady(k) / 1.28; });
    PlayStaccato(card, 20, 3000);
    EXPECT_GT(card.Moves(), 0);
}

TEST(SampleClock, ASlightlyFastCardIsCaughtUpInSilenceBeforeAToneNeedsIt) {
    // 100 ppm fast: after 15 s of staccato the card would be 1.5 ms ahead, and a 5 s tone then
    // would run into the margin halfway and be cut short.
    Card card([](int k) { return Steady(k) / 1.0001; });
    PlayStaccato(card, 20, 15000);
    const int moves_in_staccato = card.Moves();
    EXPECT_GT(moves_in_staccato, 0);
    const std::int64_t start = card.Start(Ms(15100));
    EXPECT_EQ(card.Stop(Ms(20100)) - start, 240000);
    EXPECT_EQ(card.Moves(), moves_in_staccato);
}

TEST(SampleClock, ASlowCardKeepsASoundingToneExactAndCatchesUpInSilence) {
    Card card([](int k) { return Steady(k) / 0.97; });
    const std::int64_t start = card.Start(Ms(100));
    const int moves_before = card.Moves();
    EXPECT_GT(card.Slack(Ms(699.9)), 800);  // 3 % of 600 ms grown onto the latency
    const std::int64_t stop = card.Stop(Ms(700));
    EXPECT_EQ(stop - start, 28800);
    EXPECT_EQ(card.Moves(), moves_before);
    EXPECT_LT(card.Slack(Ms(1000)), 2 * kBuffer + 150);
}

TEST(SampleClock, AStallWhileSoundingIsRecovered) {
    // The card stops for 100 ms at one second and goes on from where it was.
    Card card([](int k) {
        const double at = Steady(k);
        return at < 1000e6 ? at : at + 100e6;
    });
    card.Start(Ms(50));
    EXPECT_LT(card.Slack(Ms(999)), 2 * kBuffer + 150);
    EXPECT_GT(card.Slack(Ms(1105)), 4000);
    EXPECT_LT(card.Slack(Ms(1400)), 2 * kBuffer + 150);
    EXPECT_EQ(card.Moves(), 1);
}

}  // namespace
}  // namespace platform::sdl
