// Where the audio callback renders a moment of the steady clock. The sound card's clock runs
// beside the steady clock, not with it, so the mapping is a line at the nominal rate, checked
// at every callback against the least late callbacks, and moved only when the two have come
// apart: freely while the speaker is silent, and while it sounds only when an event would
// otherwise come too late, or when the card lost time (an underrun: what it did not play is
// gone, and the line follows at once so that a tone begun after it starts as promptly as
// before). Between moves, a tone held for t seconds lasts exactly t seconds of samples.
//
// A callback that waits to render (SDL's ALSA driver: its buffer is written only once the card
// has room for it) renders each buffer just before the card holds less than one buffer more
// than it: events made until then still reach that buffer, so a key sounds a buffer earlier
// than on a device that renders as soon as it asks. Such a callback can come early as it likes;
// the line alone says when it renders.
#pragma once

#include <cstdint>

namespace platform::sdl {

class SampleClock {
public:
    // What a card 100 ppm fast gains on the line over a 5 s tone, which the line must absorb.
    static constexpr double kDriftMarginMs = 0.5;
    // The least allowance for the callbacks' own spread (rounding, wake-up noise).
    static constexpr int kMinSpreadSamples = 4;
    // The allowance never grows past this, however unsteady the callbacks.
    static constexpr double kMaxMarginMs = 5.0;
    // A sounding speaker lets a slow card fall this far behind before the line follows, which
    // a real card's drift takes hours to reach.
    static constexpr double kSoundingSlackMs = 40.0;
    // Callbacks per block of the running maximum that places the line.
    static constexpr int kBlockCallbacks = 16;
    // Blocks per window over which the spread of the block maxima is taken.
    static constexpr int kSpreadWindowBlocks = 32;
    // A callback this many buffers after the one before may have let the card run dry...
    static constexpr double kStallBuffers = 1.5;
    // ...which shows in the callbacks after it once the device has filled its buffers again,
    // if it lost at least this much more than the callbacks' usual lateness.
    static constexpr int kStallWatchCallbacks = 4;
    static constexpr int kMinLossSamples = 2;
    // A callback that waits to render does so while the card still holds one buffer and this
    // much more: the write then waits for room, and the next callback comes when the card
    // gives it, so that it tells where the card is. It is the least the line must keep ahead.
    static constexpr int kRenderLeadSamples = 12;

    // `ring_buffers`: how many buffers the device renders at once when it starts from empty,
    // before any of them plays (SDL's ALSA driver keeps two). `waits_to_render`: the callback
    // waits for RenderAtNs before it renders.
    SampleClock(int rate_hz, int buffer_samples, int lookahead_samples, int ring_buffers = 2,
                bool waits_to_render = false);

    // One device buffer, the synth's lookahead and the margin; the margin follows the measured
    // spread of the callbacks, and changes only while the speaker is silent. For a callback that
    // waits to render: the render lead and the lookahead, and a sample for rounding.
    std::int64_t LatencySamples() const { return latency_; }
    // For a callback that waits to render: when to render the buffer from `first_sample`
    // (the past, when it is late). Else the least time: at once.
    std::int64_t RenderAtNs(std::int64_t first_sample) const;
    // Before the first callback: the device starts now, at `first_sample`.
    void Start(std::int64_t now_ns, std::int64_t first_sample = 0);
    // The sample at which an event stamped `at_ns` on the steady clock takes effect.
    std::int64_t SampleFor(std::int64_t at_ns) const;
    // At each callback before it renders: its time, the first sample it renders, whether the
    // speaker is silent (then a move changes no tone's length), and whether the callback came
    // when the card gave room (not so when the write before it found room at once, after a
    // render that waited too long: its time then tells the thread's lateness, not the card's).
    void OnCallback(std::int64_t now_ns, std::int64_t first_sample, bool silent,
                    bool card_paced = true);

    // When a device given the samples before `next_sample` has only the render lead of them
    // left to play: until then an event still reaches it running, so that a callback about to
    // park waits for that moment first.
    std::int64_t DrainedNs(std::int64_t next_sample) const;
    // The callbacks stop: the device plays out what it has and stops, and `next_sample` is the
    // first it renders when it starts again.
    void Park(std::int64_t next_sample);
    bool Parked() const { return parked_; }
    // An event comes while parked: the device starts now, from empty.
    void Resume(std::int64_t now_ns);

    // How often the mapping was moved since the first callback, and how often of those the
    // card had lost time.
    int Moves() const { return moves_; }
    int Underruns() const { return underruns_; }
    // Whether the last callback came so long after the one before that the card may have run
    // dry meanwhile (Underruns tells a few callbacks later).
    bool Stalled() const { return stalled_; }

private:
    double PositionAt(std::int64_t at_ns) const;
    void UpdateMargin();
    void Shift(double samples);
    // True when the lead completed a block.
    bool Track(double lead);
    void BlockDone(bool silent);
    // A stall: the callbacks after it are watched for lost time.
    void WatchFromStall();
    // True when the watch ended with the card found to have lost time.
    bool WatchStall(double lead);
    void NoteSpread(double block_max, double block_low);
    void ResetBlocks();

    double rate_hz_;
    std::int64_t buffer_;
    std::int64_t lookahead_;
    int ring_buffers_;
    bool waits_to_render_;
    double drift_margin_;
    double max_margin_;
    double sounding_slack_;
    std::int64_t stall_ns_;
    double margin_ = 0.0;
    std::int64_t latency_ = 0;

    bool anchored_ = false;
    std::int64_t anchor_ns_ = 0;
    double anchor_sample_ = 0.0;
    // All moves so far, so that block maxima compare across them.
    double shifted_ = 0.0;
    int moves_ = 0;
    int underruns_ = 0;
    bool parked_ = false;
    bool stalled_ = false;
    // Callbacks still to come of a device filling its buffers from empty.
    int refill_ = 0;
    std::int64_t park_sample_ = 0;
    std::int64_t last_callback_ns_ = -1;

    // The running maximum of the device's lead over the line: the latest full block and the
    // block being filled. Late callbacks pull the lead down; only the maximum matters.
    bool have_block_ = false;
    double full_block_max_ = 0.0;
    double block_max_ = 0.0;
    double block_low_ = 0.0;
    double last_lead_ = 0.0;
    int block_count_ = 0;

    // After a stall, the lead before it, to be compared with the callbacks after it.
    bool stall_watch_ = false;
    double before_stall_ = 0.0;
    double after_stall_ = 0.0;
    int watched_ = 0;
    // After an underrun's move, whether the next block is to correct it.
    bool refine_ = false;

    // The largest rise of one block maximum over the one before, and how far below it two
    // callbacks in a row came, in this window and the last.
    bool have_last_block_ = false;
    double last_block_max_ = 0.0;
    double spread_ = 0.0;
    double last_window_spread_ = 0.0;
    double lateness_ = 0.0;
    double last_window_lateness_ = 0.0;
    int window_blocks_ = 0;
};

}  // namespace platform::sdl
