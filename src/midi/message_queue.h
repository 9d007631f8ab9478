// What a MIDI port's thread hands the main thread: a queue a flood may fill but never grow, and
// a descriptor that is readable while it holds a message, for the window's waits to watch.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/midi_in.h"

namespace midi {

class MessageQueue {
public:
    // Some seconds of the densest playing; only a main loop held up for long fills it.
    static constexpr std::size_t kCapacity = 4096;

    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // From any thread, in a time that does not grow with what is queued: RtMidi's thread may be
    // JACK's, which must not miss its cycle. Once the queue is full, what comes after it is kept
    // as each key's last note-on or note-off and each channel's last bend, read after the rest
    // in the order they first came; the other messages are dropped. So a key let go is never
    // left sounding, however long the flood.
    void Push(const platform::MidiMessage& message);
    // The oldest message, if any.
    std::optional<platform::MidiMessage> Pop();
    bool Empty() const;
    // Readable exactly while the queue holds a message (an eventfd); -1 where none was made.
    int Fd() const { return fd_; }
    // Messages dropped, or replaced by a later one of their key or wheel, since the start.
    std::uint64_t Dropped() const;

private:
    static constexpr std::size_t kNotes = 16 * 128;
    static constexpr std::size_t kLastWords = kNotes + 16;  // then the channels' bends

    bool Summing() const { return words_ > 0 || size_ == kCapacity; }
    void Sum(const platform::MidiMessage& message);
    platform::MidiMessage LastWord(std::size_t item) const;
    void Emptied();

    mutable std::mutex lock_;
    std::array<platform::MidiMessage, kCapacity> ring_{};
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    // What came while full: the last word of each note and bend, and the order they came in.
    std::array<std::uint16_t, kLastWords> word_{};  // a note's velocity (0 off), a bend's value
    std::bitset<kLastWords> said_;
    std::array<std::uint16_t, kLastWords> word_order_{};  // a ring, as ring_
    std::size_t first_word_ = 0;
    std::size_t words_ = 0;
    std::uint64_t dropped_ = 0;
    int fd_ = -1;
};

}  // namespace midi
