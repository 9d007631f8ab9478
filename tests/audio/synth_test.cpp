#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "audio/min_phase_step.h"
#include "audio/synth.h"
#include "platform/hardware.h"

namespace {

using audio::StepTable;
using audio::ToneSynth;
using Samples = std::vector<std::int16_t>;

// The two steps an edge may take, and how each shapes it: where its half height comes after the
// edge's moment (to within a tolerance: the ringing of the edges before it), and the most the
// wave may reach, at any pitch and at low pitches, where each edge stands alone.
struct Step {
    const char* name;
    const StepTable& table;
    double half_height_after;  // samples
    double half_height_tolerance;
    double most_peak;  // of the level, at -12 dBFS
    double most_low_peak;
};

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        // A fundamental's peak with 2 % to spare; Gibbs overshoot adds 9 % of an edge.
        {"linear phase", audio::LinearPhaseStep(), 0.0, 0.01, 4.0 / std::numbers::pi * 1.02, 1.2},
        // All the ringing after the edge: twice the overshoot.
        {"minimum phase", audio::MinimumPhaseStep(), 3.128, 0.02, 1.45, 1.45},
    };
    return steps;
}

constexpr int kRateHz = 48000;
constexpr double kAmplitude = 8192.0;

double ToneHz(int hz) {
    return static_cast<double>(platform::kTimerClockHz) / (platform::kTimerClockHz / hz);
}

double HalfPeriodSamples(int hz, int rate_hz = kRateHz) { return rate_hz / (2.0 * ToneHz(hz)); }

Samples Render(ToneSynth& synth, std::size_t count, std::size_t chunk = 4096) {
    Samples out(count);
    for (std::size_t at = 0; at < count; at += chunk) {
        synth.Render(out.data() + at, std::min(chunk, count - at));
    }
    return out;
}

// A steady stretch of the tone `hz`, started at the first exact sample and past its onset.
Samples SteadyTone(const Step& step, int hz, std::size_t count, int rate_hz = kRateHz) {
    ToneSynth synth(rate_hz, step.table);
    synth.Start(synth.EarliestEventSample(), static_cast<std::uint16_t>(hz));
    Render(synth, 1000);
    return Render(synth, count);
}

// Where the wave crosses `level` (either way), linearly interpolated between samples.
std::vector<double> Crossings(const Samples& x, double level = 0.0) {
    std::vector<double> at;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double a = x[i - 1] - level;
        const double b = x[i] - level;
        if ((a < 0.0) != (b < 0.0)) at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return at;
}

double MeasuredHz(const Samples& x, int rate_hz) {
    const std::vector<double> at = Crossings(x);
    const double half_periods = static_cast<double>(at.size() - 1);
    return rate_hz * half_periods / (2.0 * (at.back() - at.front()));
}

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t j = 0; j < len / 2; ++j, w *= turn) {
                const std::complex<double> u = a[i + j];
                const std::complex<double> v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
            }
        }
    }
}

// Seven-term Blackman-Harris: sidelobes near -180 dB, so leakage does not hide the aliases.
double Window(std::size_t i, std::size_t n) {
    static constexpr double kTerms[] = {0.27105140069342,  -0.43329793923448, 0.21812299954311,
                                        -0.06592544638803, 0.01081174209837,  -0.00077658482522,
                                        0.00001388721735};
    const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    double w = 0.0;
    for (int k = 0; k < 7; ++k) w += kTerms[k] * std::cos(k * x);
    return w;
}

// The fundamental over the strongest spectral line that is no harmonic of it, in dB.
double AliasMarginDb(const Samples& x, double tone_hz) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t i = 0; i < n; ++i) spectrum[i] = x[i] * Window(i, n);
    Fft(spectrum);
    const double bin_hz = static_cast<double>(kRateHz) / static_cast<double>(n);
    const double main_lobe_hz = 12 * bin_hz;
    double fundamental = 0.0;
    double alias = 1e-9;
    for (std::size_t i = 0; i <= n / 2; ++i) {
        const double hz = static_cast<double>(i) * bin_hz;
        const double magnitude = std::abs(spectrum[i]);
        if (std::abs(hz - tone_hz) <= main_lobe_hz) fundamental = std::max(fundamental, magnitude);
        const double harmonic_hz = std::round(hz / tone_hz) * tone_hz;
        if (std::abs(hz - harmonic_hz) > main_lobe_hz) alias = std::max(alias, magnitude);
    }
    return 20.0 * std::log10(fundamental / alias);
}

TEST(SynthTest, SoundsTheTimerClockOverItsDivisor) {
    struct Case {
        int rate_hz;
        int hz;
    };
    const Case cases[] = {{48000, 19},   {48000, 20},    {48000, 55},    {48000, 262},
                          {48000, 440},  {48000, 1000},  {48000, 2093},  {48000, 4186},
                          {48000, 5000}, {48000, 8000},  {48000, 10000}, {48000, 12000},
                          {44100, 19},   {44100, 10000}, {44100, 12000}};
    for (const Step& step : Steps()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(step.name) + ", " + std::to_string(c.rate_hz) + " Hz rate, " +
                         std::to_string(c.hz) + " Hz");
            // At least 200 periods and two seconds, so one crossing's error is negligible.
            const double samples = std::max(2.0 * c.rate_hz, 400.0 * HalfPeriodSamples(c.hz));
            const Samples x = SteadyTone(step, c.hz, static_cast<std::size_t>(samples), c.rate_hz);
            EXPECT_NEAR(MeasuredHz(x, c.rate_hz), ToneHz(c.hz), ToneHz(c.hz) * 0.0005);
        }
    }
}

TEST(SynthTest, EventsThatChangeNothingLeaveTheOutputAlone) {
    struct Case {
        int sounding_hz;  // 0: silence
        int extra_hz;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 18}, {440, 0}, {440, 17}, {440, 18}, {440, 440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sounding_hz) + " Hz, then " + std::to_string(c.extra_hz));
        ToneSynth plain(kRateHz);
        ToneSynth touched(kRateHz);
        if (c.sounding_hz > 0) {
            plain.Start(100, static_cast<std::uint16_t>(c.sounding_hz));
            touched.Start(100, static_cast<std::uint16_t>(c.sounding_hz));
        }
        touched.Start(1234, static_cast<std::uint16_t>(c.extra_hz));
        const Samples expected = Render(plain, 9600);
        EXPECT_EQ(Render(touched, 9600), expected);
        if (c.sounding_hz == 0) {
            EXPECT_EQ(expected, Samples(9600, 0));
        }
    }
}

TEST(SynthTest, PitchChangeGoesOnWithoutGapOrPhaseJump) {
    struct Case {
        int from_hz;
        int to_hz;
        int change_at;  // samples after the start
    };
    const Case cases[] = {{440, 660, 1000}, {440, 660, 1050}, {660, 440, 1000}, {1000, 250, 977},
                          {1000, 250, 990}, {300, 2000, 500}, {2000, 300, 502}, {300, 301, 620}};
    constexpr int kStart = 100;
    for (const Step& step : Steps()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(step.name) + ", " + std::to_string(c.from_hz) + " -> " +
                         std::to_string(c.to_hz) + " at " + std::to_string(c.change_at));
            ToneSynth synth(kRateHz, step.table);
            synth.Start(kStart, static_cast<std::uint16_t>(c.from_hz));
            synth.Start(kStart + c.change_at, static_cast<std::uint16_t>(c.to_hz));
            Samples x = Render(synth, 4000);
            // From the onset's half height on.
            x.erase(x.begin(), x.begin() + kStart + synth.LookaheadSamples() +
                                   static_cast<int>(std::ceil(step.half_height_after)));

            // Only an edge passes through the middle band, and an edge takes at most two samples.
            int quiet_run = 0;
            int longest_quiet_run = 0;
            for (const std::int16_t s : x) {
                quiet_run = std::abs(s) < kAmplitude / 2 ? quiet_run + 1 : 0;
                longest_quiet_run = std::max(longest_quiet_run, quiet_run);
            }
            EXPECT_LE(longest_quiet_run, 2);

            // The half period across the change lies between the old and the new one: no edge
            // is lost, added or delayed.
            const double low = std::min(HalfPeriodSamples(c.from_hz), HalfPeriodSamples(c.to_hz));
            const double high = std::max(HalfPeriodSamples(c.from_hz), HalfPeriodSamples(c.to_hz));
            const std::vector<double> edges = Crossings(x);
            ASSERT_GT(edges.size(), 10u);
            for (std::size_t i = 1; i < edges.size(); ++i) {
                EXPECT_GE(edges[i] - edges[i - 1], low - 0.1) << "edge " << i;
                EXPECT_LE(edges[i] - edges[i - 1], high + 0.1) << "edge " << i;
            }
        }
    }
}

// The half-height points of a tone's onset and release, by sub-sample interpolation.
struct Envelope {
    double onset;
    double release;
};

Envelope HalfHeightPoints(const Samples& x) {
    const auto loud = [](std::int16_t s) { return std::abs(s) >= kAmplitude / 2; };
    const auto first = static_cast<std::size_t>(std::find_if(x.begin(), x.end(), loud) - x.begin());
    const auto last =
        static_cast<std::size_t>(x.rend() - std::find_if(x.rbegin(), x.rend(), loud)) - 1;
    const auto cross = [&](std::size_t quiet, std::size_t loud_at) {
        const double a = std::abs(x[quiet]);
        const double b = std::abs(x[loud_at]);
        const double direction = loud_at > quiet ? 1.0 : -1.0;
        return static_cast<double>(quiet) + direction * (kAmplitude / 2 - a) / (b - a);
    };
    return {cross(first - 1, first), cross(last + 1, last)};
}

TEST(SynthTest, ToneLastsAsLongAsItsEventsAreApart) {
    struct Case {
        int hz;
        int start_at;
        int duration;
    };
    // Stops on either half of the wave, away from its edges.
    const Case cases[] = {{50, 100, 64},   {50, 100, 200},   {50, 133, 700},
                          {50, 100, 1500}, {300, 250, 1000}, {300, 250, 1080}};
    for (const Step& step : Steps()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(step.name) + ", " + std::to_string(c.hz) + " Hz for " +
                         std::to_string(c.duration));
            ToneSynth synth(kRateHz, step.table);
            synth.Start(c.start_at, static_cast<std::uint16_t>(c.hz));
            synth.Stop(c.start_at + c.duration);
            const Samples x = Render(synth, 4000);
            const Envelope envelope = HalfHeightPoints(x);
            EXPECT_NEAR(envelope.onset, c.start_at + step.half_height_after,
                        step.half_height_tolerance);
            EXPECT_NEAR(envelope.release, c.start_at + c.duration + step.half_height_after,
                        step.half_height_tolerance);
            // Silent once the stop's step has ended.
            const auto silent_from = x.begin() + c.start_at + c.duration + synth.StepTailSamples();
            EXPECT_TRUE(std::all_of(silent_from, x.end(), [](std::int16_t s) { return s == 0; }));
        }
    }
}

TEST(SynthTest, LateEventIsPlacedAtTheEarliestExactSample) {
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        ToneSynth synth(kRateHz, step.table);
        Samples x = Render(synth, 1000);
        const std::int64_t earliest = synth.EarliestEventSample();
        EXPECT_EQ(earliest, 1000 + step.table.lookahead);
        synth.Start(5, 50);
        synth.Stop(earliest + 300);
        const Samples rest = Render(synth, 2000);
        x.insert(x.end(), rest.begin(), rest.end());
        const Envelope envelope = HalfHeightPoints(x);
        EXPECT_NEAR(envelope.onset, static_cast<double>(earliest) + step.half_height_after,
                    step.half_height_tolerance);
        EXPECT_NEAR(envelope.release, static_cast<double>(earliest + 300) + step.half_height_after,
                    step.half_height_tolerance);
    }
}

TEST(SynthTest, SteadyToneSwingsEvenlyAboutZeroAtMinus12Dbfs) {
    for (const Step& step : Steps()) {
        for (const int hz : {19, 100, 440, 1000, 4186, 12000}) {
            SCOPED_TRACE(std::string(step.name) + ", " + std::to_string(hz) + " Hz");
            const Samples x = SteadyTone(step, hz, 1 << 19);
            double weighted = 0.0;
            double weights = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                weighted += Window(i, x.size()) * x[i];
                weights += Window(i, x.size());
            }
            EXPECT_NEAR(weighted / weights, 0.0, 1.0);
            // Between edges the wave rests at the full swing, and the overshoot of an edge is all
            // that goes past it.
            std::vector<int> magnitudes(x.begin(), x.end());
            for (int& m : magnitudes) m = std::abs(m);
            const int peak = *std::max_element(magnitudes.begin(), magnitudes.end());
            EXPECT_LE(peak, kAmplitude * step.most_peak);
            if (hz <= 100) {
                std::nth_element(magnitudes.begin(), magnitudes.begin() + magnitudes.size() / 2,
                                 magnitudes.end());
                EXPECT_EQ(magnitudes[magnitudes.size() / 2], kAmplitude);
                EXPECT_LE(peak, kAmplitude * step.most_low_peak);
            }
        }
    }
}

TEST(SynthTest, AliasesStayFarBelowTheFundamental) {
    struct Case {
        int hz;
        double min_margin_db;
    };
    const Case cases[] = {{100, 50},  {262, 50},  {440, 50},  {1000, 50},  {1536, 50},
                          {2093, 50}, {3520, 50}, {4186, 50}, {4903, 50},  {5000, 50},
                          {6000, 40}, {7974, 40}, {8122, 40}, {10000, 40}, {12000, 40}};
    for (const Step& step : Steps()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(step.name) + ", " + std::to_string(c.hz) + " Hz");
            const double margin_db = AliasMarginDb(SteadyTone(step, c.hz, 1 << 16), ToneHz(c.hz));
            char figure[16];
            std::snprintf(figure, sizeof figure, "%.1f", margin_db);
            std::string name = std::string("alias_margin_db_at_") + std::to_string(c.hz) + "_hz";
            if (step.table.lookahead == 0) name += "_minimum_phase";
            RecordProperty(name, figure);
            EXPECT_GE(margin_db, c.min_margin_db);
        }
    }
}

// Events of a short tune, as (sample, hz); hz 0 stops.
struct TuneEvent {
    std::int64_t at;
    int hz;
};
constexpr TuneEvent kTune[] = {{100, 440},    {500, 18},  {3000, 880},  {9000, 0},
                               {9001, 12000}, {9200, 0},  {9230, 5000}, {15000, 19},
                               {15001, 7000}, {30000, 0}, {30010, 262}, {40000, 0}};

void Post(ToneSynth& synth, const TuneEvent& event) {
    if (event.hz == 0) {
        synth.Stop(event.at);
    } else {
        synth.Start(event.at, static_cast<std::uint16_t>(event.hz));
    }
}

Samples RenderTune(const Step& step, std::size_t chunk) {
    ToneSynth synth(kRateHz, step.table);
    for (const TuneEvent& event : kTune) Post(synth, event);
    return Render(synth, 48000, chunk);
}

TEST(SynthTest, ChunkSizeDoesNotChangeTheOutput) {
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        const Samples whole = RenderTune(step, 48000);
        ASSERT_NE(whole, Samples(48000, 0));
        for (const std::size_t chunk : {1u, 128u, 333u, 4096u}) {
            EXPECT_EQ(RenderTune(step, chunk), whole) << "chunks of " << chunk;
        }
    }
}

TEST(SynthTest, EventsPostedAtTheLastMomentSoundAsIfPostedAhead) {
    // Each event is posted only once its sample is the earliest still exact.
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        ToneSynth synth(kRateHz, step.table);
        Samples live;
        const auto render = [&](std::int64_t count) {
            const Samples chunk = Render(synth, static_cast<std::size_t>(count), 128);
            live.insert(live.end(), chunk.begin(), chunk.end());
        };
        for (const TuneEvent& event : kTune) {
            render(event.at - synth.EarliestEventSample());
            ASSERT_EQ(synth.EarliestEventSample(), event.at);
            Post(synth, event);
        }
        render(48000 - synth.RenderedSamples());
        EXPECT_EQ(live, RenderTune(step, 4096));
    }
}

TEST(SynthTest, FloodOfEventsStillEndsInTheLastState) {
    for (const bool ends_sounding : {false, true}) {
        SCOPED_TRACE(ends_sounding ? "ends with a start" : "ends with a stop");
        ToneSynth synth(kRateHz);
        std::int64_t at = 100;
        for (int i = 0; i < 1000; ++i, at += 10) {
            synth.Start(at, 1000);
            synth.Stop(at + 5);
        }
        if (ends_sounding) synth.Start(at, 1000);
        Render(synth, static_cast<std::size_t>(at) + 1000);
        const Samples tail = Render(synth, 4800);
        const bool silent = std::all_of(tail.begin(), tail.end(), [](auto s) { return s == 0; });
        EXPECT_EQ(!silent, ends_sounding);
    }
}

}  // namespace
