#include "input/key_buffer.h"

namespace input {

platform::KeyStroke StrokeOf(const PcKey& key) {
    return {key.code, key.second, (key.held & kShiftHeld) != 0, (key.held & kCtrlHeld) != 0,
            (key.held & kAltHeld) != 0};
}

bool KeyBuffer::Push(PcKey key) {
    if (count_ == keys_.size()) return false;
    keys_[(head_ + count_) % keys_.size()] = key;
    ++count_;
    return true;
}

std::uint8_t KeyBuffer::Read() {
    if (second_pending_) {
        second_pending_ = false;
        return pending_.second;
    }
    const PcKey key = ReadWhole();
    if (key.code == 0) {
        second_pending_ = true;
        pending_ = key;
    }
    return key.code;
}

PcKey KeyBuffer::ReadWhole() {
    if (second_pending_) {
        second_pending_ = false;
        return pending_;
    }
    const PcKey key = keys_[head_];
    head_ = (head_ + 1) % keys_.size();
    --count_;
    return key;
}

}  // namespace input
