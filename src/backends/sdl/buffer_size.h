// How many frames the sound card's buffers hold: as few as the machine keeps up with, for a
// prompt tone. An underrun amid sound (a click) doubles them at once (up to the most), a quiet
// while halves them again: a while in which no callback came so late that buffers of half the
// size would have run dry. A halving that an underrun undoes within its quiet while makes the
// next quiet while twice as long, so that a machine that cannot keep up settles where it can
// instead of clicking every while, and one that stalled once is back at the smallest soon.
// A change waits for silence, unless the card keeps clicking.
#pragma once

#include <cstdint>

namespace platform::sdl {

class BufferSize {
public:
    // The while without an underrun after which the buffers halve; an underrun within it of a
    // halving doubles it, a halving that holds for all of it halves it back.
    static constexpr double kQuietWhileS = 30.0;
    // The quiet while never grows past this.
    static constexpr double kLongestQuietWhileS = 32 * kQuietWhileS;
    // An underrun this soon after the one before: the card keeps clicking.
    static constexpr double kRecurrenceS = 10.0;

    BufferSize(int smallest_frames, int largest_frames);

    // What the device should have now.
    int Frames() const { return frames_; }
    // Whether the last underrun came soon after the one before: larger buffers are due at once,
    // not only in silence.
    bool Urgent() const { return urgent_; }
    // The card lost time at `now_ns`.
    void Underrun(std::int64_t now_ns);
    // A callback came at `now_ns` so late that buffers of half the size would have run dry: the
    // quiet while starts again.
    void NearMiss(std::int64_t now_ns);
    // Time passes: after a quiet while, a halving.
    void Tick(std::int64_t now_ns);
    // Underruns so far.
    int Underruns() const { return underruns_; }

private:
    int smallest_;
    int largest_;
    int frames_;
    int underruns_ = 0;
    bool urgent_ = false;
    std::int64_t underrun_ns_ = 0;
    bool changed_ = false;
    std::int64_t changed_ns_ = 0;
    // Where the quiet while began: the last change or near miss.
    std::int64_t quiet_from_ns_ = 0;
    bool halved_ = false;
    std::int64_t quiet_ns_;
};

}  // namespace platform::sdl
