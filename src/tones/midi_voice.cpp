#include "tones/midi_voice.h"

#include <algorithm>

#include "song/pitch.h"

namespace tones {
namespace {

// The controllers that choose a registered parameter and set it; the bend range is RPN 0.
constexpr std::uint8_t kDataEntry = 6;
constexpr std::uint8_t kDataEntryFine = 38;
constexpr std::uint8_t kRpnFine = 100;
constexpr std::uint8_t kRpnCoarse = 101;
constexpr std::uint16_t kBendRangeRpn = 0;
// All sound off and all notes off let go of every key of their channel.
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kAllNotesOff = 123;

constexpr int kWheelCentre = 8192;

}  // namespace

MidiVoice::Taken MidiVoice::Take(const platform::MidiMessage& message) {
    const int before = SoundingKey();
    const std::uint8_t channel = message.Channel();
    Taken taken;
    if (message.IsNoteOn()) {
        Release(channel, message.data1);
        held_.push_back({channel, message.data1});
        taken.struck = ToneOf(held_.back());
    } else if (message.IsNoteOff()) {
        Release(channel, message.data1);
    } else if (message.Kind() == platform::kMidiPitchWheel) {
        channels_[channel].bend = (message.data1 | message.data2 << 7) - kWheelCentre;
    } else if (message.Kind() == platform::kMidiControl) {
        Control(channel, message.data1, message.data2);
    }
    taken.key_changed = taken.struck.has_value() || SoundingKey() != before;
    return taken;
}

std::optional<std::uint16_t> MidiVoice::Tone() const {
    if (held_.empty()) return std::nullopt;
    return ToneOf(held_.back());
}

int MidiVoice::SoundingKey() const {
    return held_.empty() ? -1 : held_.back().channel << 7 | held_.back().key;
}

std::optional<std::uint16_t> MidiVoice::ToneOf(const Held& held) const {
    const Channel& channel = channels_[held.channel];
    const double range = channel.semitones + channel.cents / 100.0;
    const double bent = held.key + range * channel.bend / static_cast<double>(kWheelCentre);
    return song::SpeakerToneOf(song::KeyHz(bent));
}

void MidiVoice::Release(std::uint8_t channel, std::uint8_t key) {
    std::erase_if(held_, [&](const Held& h) { return h.channel == channel && h.key == key; });
}

void MidiVoice::Control(std::uint8_t channel, std::uint8_t controller, std::uint8_t value) {
    Channel& c = channels_[channel];
    switch (controller) {
        case kRpnCoarse:
            c.rpn = static_cast<std::uint16_t>((c.rpn & 0x7F) | value << 7);
            break;
        case kRpnFine:
            c.rpn = static_cast<std::uint16_t>((c.rpn & 0x3F80) | value);
            break;
        case kDataEntry:
            if (c.rpn == kBendRangeRpn) c.semitones = value;
            break;
        case kDataEntryFine:
            if (c.rpn == kBendRangeRpn) c.cents = value;
            break;
        case kAllSoundOff:
        case kAllNotesOff:
            std::erase_if(held_, [&](const Held& h) { return h.channel == channel; });
            break;
        default:
            break;
    }
}

}  // namespace tones
