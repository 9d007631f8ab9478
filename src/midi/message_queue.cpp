#include "midi/message_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace midi {

using platform::kMidiNoteOff;
using platform::kMidiNoteOn;
using platform::kMidiPitchWheel;

MessageQueue::MessageQueue() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MessageQueue::~MessageQueue() {
    if (fd_ >= 0) ::close(fd_);
}

void MessageQueue::Sum(const platform::MidiMessage& message) {
    std::size_t item = 0;
    if (message.IsNoteOn() || message.IsNoteOff()) {
        item = message.Channel() * 128u + (message.data1 & 0x7F);
        word_[item] = message.IsNoteOn() ? message.data2 : 0;
    } else if (message.Kind() == kMidiPitchWheel) {
        item = kNotes + message.Channel();
        word_[item] =
            static_cast<std::uint16_t>((message.data2 & 0x7F) << 7 | (message.data1 & 0x7F));
    } else {
        ++dropped_;
        return;
    }
    if (said_.test(item)) {
        ++dropped_;  // the word it replaces
        return;
    }
    said_.set(item);
    word_order_[(first_word_ + words_++) % kLastWords] = static_cast<std::uint16_t>(item);
}

platform::MidiMessage MessageQueue::LastWord(std::size_t item) const {
    const std::uint16_t word = word_[item];
    if (item >= kNotes) {
        return {static_cast<std::uint8_t>(kMidiPitchWheel | (item - kNotes)),
                static_cast<std::uint8_t>(word & 0x7F), static_cast<std::uint8_t>(word >> 7)};
    }
    const auto channel = static_cast<std::uint8_t>(item / 128);
    const auto key = static_cast<std::uint8_t>(item % 128);
    if (word == 0) return {static_cast<std::uint8_t>(kMidiNoteOff | channel), key, 0};
    return {static_cast<std::uint8_t>(kMidiNoteOn | channel), key, static_cast<std::uint8_t>(word)};
}

void MessageQueue::Push(const platform::MidiMessage& message) {
    std::lock_guard<std::mutex> hold(lock_);
    // Once full, everything goes to the last words until they are read, so nothing overtakes
    // what came before it.
    if (Summing()) {
        Sum(message);
        return;
    }
    ring_[(head_ + size_) % kCapacity] = message;
    ++size_;
    if (size_ == 1 && fd_ >= 0) {
        const std::uint64_t one = 1;
        // A full counter (never, at one a message) would still be readable.
        [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
    }
}

void MessageQueue::Emptied() {
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
    }
}

std::optional<platform::MidiMessage> MessageQueue::Pop() {
    std::lock_guard<std::mutex> hold(lock_);
    platform::MidiMessage message;
    if (size_ > 0) {
        message = ring_[head_];
        head_ = (head_ + 1) % kCapacity;
        --size_;
    } else if (words_ > 0) {
        const std::size_t item = word_order_[first_word_];
        first_word_ = (first_word_ + 1) % kLastWords;
        --words_;
        said_.reset(item);
        message = LastWord(item);
    } else {
        return std::nullopt;
    }
    if (size_ == 0 && words_ == 0) Emptied();
    return message;
}

bool MessageQueue::Empty() const {
    std::lock_guard<std::mutex> hold(lock_);
    return size_ == 0 && words_ == 0;
}

std::uint64_t MessageQueue::Dropped() const {
    std::lock_guard<std::mutex> hold(lock_);
    return dropped_;
}

}  // namespace midi
