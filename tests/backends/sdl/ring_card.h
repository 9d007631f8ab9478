// A simulated sound card as SDL's ALSA driver drives it: a ring of two buffers that a write
// starts from empty; the audio thread renders a buffer (the callback), writes it, waiting for
// room until a period's interrupt wakes it, and renders the next. A write that finds the card
// dry starts it again: what the card did not play meanwhile is lost time. The card may run fast
// or slow, the thread may wake late or be held, and it may park (wait for a tone) as the
// speaker's does, letting the card run dry on purpose: the callback that parks first waits
// for the card to play what it has, and an event meanwhile wakes it. Its callback may wait to
// render until the clock says, as the speaker's does on that driver.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "backends/sdl/sample_clock.h"

namespace platform::sdl::test {

class RingCard {
public:
    static constexpr int kRateHz = 48000;
    static constexpr int kLookahead = 32;
    static constexpr double kRenderNs = 10e3;

    struct Setup {
        int buffer = 64;
        double ppm = 0.0;
        // How late the thread wakes after the k-th interrupt that gives it room.
        std::function<double(int)> wake_ns = [](int) { return 20e3; };
        // (from, for): the thread is held, whatever it was doing.
        std::vector<std::pair<double, double>> holds = {};
        bool waits_to_render = false;
    };

    explicit RingCard(Setup setup)
        : setup_(std::move(setup)),
          frame_ns_(1e9 / (kRateHz * (1.0 + setup_.ppm * 1e-6))),
          clock_(kRateHz, setup_.buffer, kLookahead, 2, setup_.waits_to_render) {
        clock_.Start(0);
    }

    // Runs the thread up to `now_ns`, then stamps an event there and checks that the synth can
    // still place it exactly.
    std::int64_t Post(std::int64_t now_ns) {
        RunUntil(now_ns);
        park_ = false;  // the speaker parks only after a while of silence
        if (draining_) {
            // The callback wakes and goes on as it came, on a card still running.
            draining_ = false;
            woken_ = true;
            at_ns_ = Held(static_cast<double>(now_ns) + setup_.wake_ns(wakes_++));
        }
        if (clock_.Parked()) {
            clock_.Resume(now_ns);
            Wake(static_cast<double>(now_ns));
        }
        const std::int64_t sample = clock_.SampleFor(now_ns);
        EXPECT_GE(sample, rendered_ + kLookahead) << "too late at " << now_ns / 1e6 << " ms";
        return sample;
    }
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
    // From the first callback after `at_ns` the thread waits for the next event.
    void ParkAfter(std::int64_t at_ns) {
        RunUntil(at_ns);
        park_ = true;
    }

    // When `sample` left the card; only for samples it has been given.
    double PlayedNs(std::int64_t sample) const {
        std::size_t at = 0;
        while (at + 1 < runs_.size() && runs_[at + 1].first <= sample) ++at;
        return runs_[at].second + static_cast<double>(sample - runs_[at].first) * frame_ns_;
    }
    // An event's way from its stamp to the card's output, in ms; the card runs on until it
    // has played it (later events must not be stamped before that).
    double DelayMs(std::int64_t stamped_ns, std::int64_t sample) {
        while (!parked_ && written_ <= sample) Step();
        return (PlayedNs(sample) - static_cast<double>(stamped_ns)) / 1e6;
    }

    int Underruns() const { return underruns_; }
    double LostNs() const { return lost_ns_; }
    const SampleClock& Clock() const { return clock_; }

private:
    void RunUntil(std::int64_t now_ns) {
        while (!parked_ && at_ns_ <= static_cast<double>(now_ns)) Step();
    }

    void Step() {
        if (draining_) {
            // No event came while the card played out: the thread parks.
            draining_ = false;
            parked_ = true;
            clock_.Park(rendered_);
            return;
        }
        if (!render_due_) {
            if (park_) {
                park_ = false;
                draining_ = true;
                came_ns_ = at_ns_;
                at_ns_ = Held(std::max(at_ns_, static_cast<double>(clock_.DrainedNs(rendered_))));
                return;
            }
            const double came = woken_ ? came_ns_ : at_ns_;
            woken_ = false;
            clock_.OnCallback(std::llround(came), rendered_, silent_,
                              paced_ || !setup_.waits_to_render);
            const auto render_at = static_cast<double>(clock_.RenderAtNs(rendered_));
            if (render_at > at_ns_) {
                // Asleep until then, and woken as late as any wake-up.
                render_due_ = true;
                at_ns_ = Held(render_at + setup_.wake_ns(wakes_++));
                return;
            }
        }
        render_due_ = false;
        rendered_ += setup_.buffer;
        at_ns_ += kRenderNs;
        Write();
    }

    void Write() {
        double at = Held(at_ns_);
        paced_ = running_ && Queued(at) > setup_.buffer;
        if (paced_) {
            // Room comes with the interrupt that ends the oldest buffer.
            const double room =
                run_ns_ + static_cast<double>(written_ - setup_.buffer - run_first_) * frame_ns_;
            at = Held(std::max(at, room + setup_.wake_ns(wakes_++)));
        }
        const double dry = run_ns_ + static_cast<double>(written_ - run_first_) * frame_ns_;
        if (running_ && at > dry) {
            ++underruns_;
            lost_ns_ += at - dry;
            running_ = false;
        }
        if (!running_) StartRun(at);
        written_ += setup_.buffer;
        at_ns_ = at;
    }

    void Wake(double now_ns) {
        parked_ = false;
        at_ns_ = Held(now_ns + setup_.wake_ns(wakes_++));
        const double dry = run_ns_ + static_cast<double>(written_ - run_first_) * frame_ns_;
        if (at_ns_ > dry) running_ = false;  // it ran dry while parked, as it was meant to
    }

    double Queued(double at) const {
        const double played = static_cast<double>(run_first_) + (at - run_ns_) / frame_ns_;
        return static_cast<double>(written_) - played;
    }

    double Held(double at) const {
        for (const auto& [from, length] : setup_.holds) {
            if (at >= from && at < from + length) return from + length;
        }
        return at;
    }

    void StartRun(double at) {
        running_ = true;
        run_ns_ = at;
        run_first_ = written_;
        runs_.emplace_back(written_, at);
    }

    Setup setup_;
    double frame_ns_;
    SampleClock clock_;
    double at_ns_ = 10e6;  // the thread's own time: it first renders 10 ms in
    std::int64_t rendered_ = 0;
    std::int64_t written_ = 0;
    bool running_ = false;
    double run_ns_ = 0.0;
    std::int64_t run_first_ = 0;
    std::vector<std::pair<std::int64_t, double>> runs_;
    bool silent_ = true;
    bool park_ = false;
    bool parked_ = false;
    // The callback that is to park waits for the card to play out; it came at `came_ns_`.
    bool draining_ = false;
    bool woken_ = false;
    double came_ns_ = 0.0;
    // The callback came and waits to render; the write before it waited for room.
    bool render_due_ = false;
    bool paced_ = false;
    int wakes_ = 0;
    int underruns_ = 0;
    double lost_ns_ = 0.0;
};

}  // namespace platform::sdl::test
