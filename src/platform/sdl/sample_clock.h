// Where the audio callback renders a moment of the steady clock. The sound card's clock runs
// beside the steady clock, not with it, so the mapping is a line at the nominal rate, checked
// at every callback and moved only when the two have drifted apart: by a little while the
// speaker is silent, by the whole margin while it sounds. Between moves, a tone held for t
// seconds lasts exactly t seconds of samples.
#pragma once

#include <cstdint>

namespace platform::sdl {

class SampleClock {
public:
    // A callback may come this late or this early without moving the mapping.
    static constexpr double kJitterMs = 2.0;
    // A silent speaker lets the mapping move once the card is this far ahead or behind...
    static constexpr double kSilentSlackMs = 1.0;
    // ...and a sounding one only once it is the jitter margin ahead, or this far behind, which
    // a real card's drift takes hours to reach.
    static constexpr double kSoundingSlackMs = 40.0;
    // Callbacks per block of the running maximum that decides a move in silence or back.
    static constexpr int kBlockCallbacks = 16;

    // The latency covers one device buffer, the synth's lookahead and the jitter margin.
    SampleClock(int rate_hz, int buffer_samples, int lookahead_samples);

    std::int64_t LatencySamples() const { return latency_; }
    // Before the first callback: the device starts now, at sample 0.
    void Start(std::int64_t now_ns);
    // The sample at which an event stamped `at_ns` on the steady clock takes effect.
    std::int64_t SampleFor(std::int64_t at_ns) const;
    // At each callback before it renders: its time, the first sample it renders, and whether
    // the speaker is silent (then a move changes no tone's length).
    void OnCallback(std::int64_t now_ns, std::int64_t first_sample, bool silent);
    // How often the mapping was moved since the first callback.
    int Moves() const { return moves_; }

private:
    double PositionAt(std::int64_t at_ns) const;
    void Shift(double samples);
    void Track(double lead);

    double rate_hz_;
    std::int64_t latency_;
    double ahead_limit_;
    double silent_slack_;
    double sounding_slack_;

    bool anchored_ = false;
    std::int64_t anchor_ns_ = 0;
    double anchor_sample_ = 0.0;
    int moves_ = 0;

    // The running maximum of the device's lead over the line: the latest full block and the
    // block being filled. Late callbacks pull the lead down; only the maximum matters.
    bool have_block_ = false;
    double full_block_max_ = 0.0;
    double block_max_ = 0.0;
    int block_count_ = 0;
};

}  // namespace platform::sdl
