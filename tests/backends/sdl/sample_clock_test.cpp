// The steady clock against simulated sound cards: exact tone lengths, no event ever too late
// for the synth to place, and a latency that stays where it was, whether the card keeps time,
// jitters, runs fast, slow, stalls, runs dry or is parked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backends/sdl/sample_clock.h"
#include "ring_card.h"

namespace platform::sdl {
namespace {

using test::RingCard;

constexpr int kRateHz = 48000;
constexpr int kBuffer = 128;
constexpr int kLookahead = 32;
constexpr double kBufferNs = 1e9 * kBuffer / kRateHz;

std::int64_t Ms(double ms) { return std::llround(ms * 1e6); }

// A card whose k-th callback comes at callback_ns(k) and renders kBuffer samples, one buffer
// at a time, as a device that pulls each buffer when it needs it.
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
    SampleClock clock_{kRateHz, kBuffer, kLookahead, 0};
    std::int64_t rendered_ = 0;
    int next_ = 0;
    bool silent_ = true;
};

// Starts and stops a tone every few milliseconds for `ms`; every stamp is checked by Post, and
// every tone's length.
template <typename AnyCard>
void PlayStaccato(AnyCard& card, double from_ms, double ms) {
    for (double at = from_ms; at < from_ms + ms; at += 7.3) {
        const std::int64_t start = card.Start(Ms(at));
        EXPECT_EQ(card.Stop(Ms(at + 3.125)) - start, 150) << "at " << at << " ms";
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
    // The latency: one buffer, the synth's lookahead and the margin: what a card 100 ppm fast
    // gains in 5 s (24 samples) and the least allowance for the callbacks' spread (4), 3.9 ms.
    EXPECT_EQ(card.Clock().LatencySamples(), 188);
}

TEST(SampleClock, LateCallbacksDoNotMoveTheMapping) {
    // Each callback up to 1.5 ms late, in a scrambled order; every 16 has one on time.
    Card card([](int k) { return Steady(k) + (k * 7919 % 16) * 0.1e6; });
    PlayStaccato(card, 20, 2000);
    const std::int64_t start = card.Start(Ms(2100.05));
    EXPECT_EQ(card.Stop(Ms(2350.05)) - start, 12000);
    EXPECT_EQ(card.Moves(), 0);
    EXPECT_EQ(card.Clock().LatencySamples(), 188);
}

TEST(SampleClock, AFastCardNeverGetsAnEventTooLate) {
    // The disk driver with 2.7 ms buffers sleeps only 2 ms per buffer.
    Card card([](int k) { return Steady(k) / 1.28; });
    for (double at = 20; at < 3000; at += 7.3) {
        card.Start(Ms(at));
        card.Stop(Ms(at + 3.1));
    }
    EXPECT_GT(card.Moves(), 0);
}

TEST(SampleClock, ASlightlyFastCardIsCaughtUpInSilenceBeforeAToneNeedsIt) {
    // 100 ppm fast: after 15 s of staccato the card would be 1.5 ms ahead, and a 5 s tone then
    // would run into the margin and be cut short.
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
    EXPECT_LT(card.Slack(Ms(1000)), kBuffer + 60);
    EXPECT_EQ(card.Clock().Underruns(), 0);
}

TEST(SampleClock, AStallWhileSoundingIsRecovered) {
    // The card stops for 100 ms at one second and goes on from where it was.
    Card card([](int k) {
        const double at = Steady(k);
        return at < 1000e6 ? at : at + 100e6;
    });
    card.Start(Ms(50));
    EXPECT_LT(card.Slack(Ms(999)), kBuffer + 60);
    EXPECT_GT(card.Slack(Ms(1105)), 4000);
    // Recovered within a block of callbacks, while the tone sounds on.
    EXPECT_LT(card.Slack(Ms(1200)), kBuffer + 60);
    EXPECT_EQ(card.Moves(), 1);
    EXPECT_EQ(card.Clock().Underruns(), 1);
}

// The events of a playback: `steps` changes of pitch `step_ms` apart, then a stop; each step
// must last its time exactly, but `moved` steps in which the line follows a fast card, which
// are longer by at most what a callback that waits to render keeps ahead.
void PlayBack(RingCard& card, double from_ms, int steps, double step_ms, int moved = 0) {
    const std::int64_t exact = std::llround(step_ms * 48);
    std::int64_t last = card.Start(Ms(from_ms));
    int longer = 0;
    for (int i = 1; i <= steps; ++i) {
        const std::int64_t next = i == steps ? card.Stop(Ms(from_ms + i * step_ms))
                                             : card.Start(Ms(from_ms + i * step_ms));
        if (next - last != exact) {
            ++longer;
            EXPECT_GT(next - last, exact) << "step " << i;
            EXPECT_LE(next - last, exact + SampleClock::kRenderLeadSamples) << "step " << i;
        }
        last = next;
    }
    EXPECT_EQ(longer, moved);
}

struct Delays {
    double least = 1e9;
    double most = -1e9;
};

// How long each of a few tones takes from its stamp to the card's output.
Delays ProbeDelays(RingCard& card, double from_ms, int count) {
    std::vector<std::pair<std::int64_t, std::int64_t>> starts;
    for (int i = 0; i < count; ++i) {
        const std::int64_t stamped = Ms(from_ms + i * 53.7);
        const std::int64_t start = card.Start(stamped);
        EXPECT_EQ(card.Stop(stamped + Ms(20)) - start, 960);
        starts.emplace_back(stamped, start);
    }
    Delays delays;
    for (const auto& [stamped, start] : starts) {
        const double ms = card.DelayMs(stamped, start);
        delays.least = std::min(delays.least, ms);
        delays.most = std::max(delays.most, ms);
    }
    return delays;
}

TEST(SampleClock, ARingCardKeepsEveryToneExactAndItsLatencySteady) {
    struct Case {
        const char* what;
        RingCard::Setup setup;
        double delay_ms;  // the least an event takes to the card's output
        int moved = 0;    // steps of the 4 s playback in which the line follows the card
    };
    const auto scrambled = [](int k) { return 20e3 + (k * 7919 % 23) * 17e3; };  // to 0.4 ms
    const auto on_time = [](int) { return 20e3; };
    const Case cases[] = {
        // 64 + 32 + 28 samples of latency line and two buffers in the ring: 5.25 ms
        {"steady, 64 frames", {64, 0.0}, 5.25},
        {"late wake-ups, 64 frames", {64, 0.0, scrambled}, 5.25},
        {"100 ppm fast", {64, 100.0}, 5.25},
        {"300 ppm slow", {64, -300.0}, 5.25},
        {"steady, 128 frames", {128, 0.0}, 9.25},
        {"steady, 256 frames", {256, 0.0}, 17.25},
        // A callback that waits to render: 12 + 32 + 1 samples of line, the same ring: 3.60 ms
        {"waits to render, steady, 64 frames", {64, 0.0, on_time, {}, true}, 3.604},
        {"waits to render, late wake-ups, 64 frames", {64, 0.0, scrambled, {}, true}, 3.604},
        // It gains 0.2 ms in 2 s, then the card gives room before the line's moment.
        {"waits to render, 100 ppm fast", {64, 100.0, on_time, {}, true}, 3.604, 1},
        {"waits to render, 300 ppm slow", {64, -300.0, on_time, {}, true}, 3.604},
        {"waits to render, steady, 128 frames", {128, 0.0, on_time, {}, true}, 6.271},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RingCard card(c.setup);
        PlayStaccato(card, 100, 1500);
        PlayBack(card, 1700, 40, 100, c.moved);
        PlayBack(card, 5800, 60, 20);
        const Delays delays = ProbeDelays(card, 7100, 20);
        EXPECT_NEAR(delays.least, c.delay_ms, 0.1);
        EXPECT_LT(delays.most - delays.least, 0.1);
        EXPECT_EQ(card.Underruns(), 0);
        EXPECT_EQ(card.Clock().Underruns(), 0);
    }
}

TEST(SampleClock, AfterAnUnderrunTheLatencyIsBackWithinASecond) {
    struct Case {
        const char* what;
        double hold_at_ms;    // the audio thread is held from here...
        double hold_ms;       // ...this long: past the ring's two buffers (2.7 ms) it runs dry
        double lost_ms;       // what the card then does not play
        bool sounding;        // while a playback sounds through it and on
        bool woken;           // the playback woke the card up from parked just before
        bool jitter = false;  // one wake-up in 16 a third of a millisecond late
    };
    const Case cases[] = {
        {"0.36 ms lost, in silence", 2000.9, 2.8, 0.357, false, false},
        {"0.89 ms lost, in silence", 1999.7, 3.2, 0.890, false, false},
        {"5.3 ms lost, in silence", 2000.3, 7.0, 5.290, false, false},
        {"0.89 ms lost, sounding", 1999.7, 3.2, 0.890, true, false},
        {"40 ms lost, sounding", 2000.3, 42.0, 40.290, true, false},
        {"0.8 ms lost, sounding, 100 ms after the card started again", 2000.1, 3.4, 0.803, true,
         true},
        {"0.11 ms lost, sounding, a late wake-up in every 16", 2000.9, 2.55, 0.107, true, false,
         true},
    };
    for (const Case& c : cases) {
        for (const bool waits_to_render : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (waits_to_render ? ", waiting to render" : ""));
            const auto wake = [&c](int k) { return c.jitter && k % 16 == 5 ? 350e3 : 20e3; };
            RingCard card(
                {64, 0.0, wake, {{c.hold_at_ms * 1e6, c.hold_ms * 1e6}}, waits_to_render});
            PlayStaccato(card, 100, 1200);
            const Delays before = ProbeDelays(card, 1400, 8);
            Delays after;
            if (c.woken) card.ParkAfter(Ms(1850));
            if (c.sounding) {
                // 100 ms steps from before the underrun to well after it.
                const double from_ms = c.woken ? 1900 : 1850;
                std::vector<std::pair<std::int64_t, std::int64_t>> steps;
                for (int i = 0; i <= 50; ++i) {
                    const std::int64_t stamped = Ms(from_ms + 100 * i);
                    steps.emplace_back(stamped, i == 50 ? card.Stop(stamped) : card.Start(stamped));
                }
                // Every step keeps its length but the one the line moved in, a block of callbacks
                // after the card ran dry; as heard, with the gap in it, the playback keeps its own.
                int exact = 0;
                for (int i = 0; i < 50; ++i) {
                    exact += steps[i + 1].second - steps[i].second == 4800 ? 1 : 0;
                }
                EXPECT_EQ(exact, 49);
                const auto total = static_cast<double>(steps[50].second - steps[0].second);
                EXPECT_NEAR(total + card.LostNs() * 48e-6, 240000, 1.0);
                for (int i = 12; i < 50; ++i) {
                    const double ms = card.DelayMs(steps[i].first, steps[i].second);
                    after.least = std::min(after.least, ms);
                    after.most = std::max(after.most, ms);
                }
            } else {
                after = ProbeDelays(card, 3000, 8);
            }
            EXPECT_EQ(card.Underruns(), 1);
            // A thread that waits to render meets the hold a little later in its round.
            EXPECT_NEAR(card.LostNs() / 1e6, c.lost_ms, 0.02);
            EXPECT_NEAR(after.least, before.least, 0.1);
            EXPECT_NEAR(after.most, before.most, 0.1);
            EXPECT_EQ(card.Clock().Underruns(), 1);
        }
    }
}

// A card that may park, as the speaker's on SDL's ALSA driver, of 64 and 128 frames, with and
// without waiting to render: staccato first, then `park(card, buffer, running)`, where
// `running` are the delays of a few tones on the card running; no underrun after it.
void ForEachParkingCard(const std::function<void(RingCard&, int, const Delays&)>& park) {
    for (const int buffer : {64, 128}) {
        for (const bool waits_to_render : {false, true}) {
            SCOPED_TRACE(std::to_string(buffer) + " frames" +
                         (waits_to_render ? ", waiting to render" : ""));
            RingCard card({buffer, 0.0, [](int) { return 20e3; }, {}, waits_to_render});
            PlayStaccato(card, 100, 500);
            park(card, buffer, ProbeDelays(card, 700, 5));
            EXPECT_EQ(card.Underruns(), 0);
            EXPECT_EQ(card.Clock().Underruns(), 0);
        }
    }
}

TEST(SampleClock, AParkedCardStartsAgainWithTheSameLatency) {
    ForEachParkingCard([](RingCard& card, int, const Delays& running) {
        // Parked in silence, woken by a tone, parked again, woken by a playback.
        card.ParkAfter(Ms(1200));
        const Delays woken = ProbeDelays(card, 1500.77, 1);
        card.ParkAfter(Ms(2000));
        PlayBack(card, 2345.6, 30, 50);
        EXPECT_NEAR(woken.least, running.least, 0.1);
        EXPECT_NEAR(ProbeDelays(card, 4000, 5).most, running.most, 0.1);
    });
}

TEST(SampleClock, AKeyAtAnyMomentOfTheParkingSoundsAsOnARunningCard) {
    // The callback that parks comes within a buffer of the park's moment, and the card plays
    // out what it holds two buffers after that: a key anywhere in that while, or after, sounds
    // no later than on a card that never stopped, but for the render lead it may find left.
    ForEachParkingCard([](RingCard& card, int buffer, const Delays& running) {
        const double buffer_ms = 1e3 * buffer / kRateHz;
        const double lead_ms = 1e3 * SampleClock::kRenderLeadSamples / kRateHz;
        double at = 1000;
        for (double offset = 0; offset < 4 * buffer_ms; offset += 0.037) {
            card.ParkAfter(Ms(at));
            const Delays woken = ProbeDelays(card, at + offset, 1);
            EXPECT_GE(woken.least, running.least - 0.1) << "at " << offset << " ms";
            EXPECT_LE(woken.most, running.most + lead_ms + 0.05) << "at " << offset << " ms";
            at += 100;
        }
    });
}

}  // namespace
}  // namespace platform::sdl
