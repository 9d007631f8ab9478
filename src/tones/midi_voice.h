// A MIDI keyboard as the speaker's one voice: the key held last sounds, and letting it go brings
// back the one held before it, as a monophonic synthesizer does. Every channel plays the same
// voice; the pitch wheel bends it by its channel's range (RPN 0, else 2 semitones). Velocity and
// the other controllers change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/midi_in.h"

namespace tones {

class MidiVoice {
public:
    // What one message did: the tone of a key it struck (a note-on), and whether the key that
    // sounds changed (struck, let go, or another brought back); a bend changes no key.
    struct Taken {
        std::optional<std::uint16_t> struck;
        bool key_changed = false;
    };
    Taken Take(const platform::MidiMessage& message);

    // The tone it sounds: the speaker's nearest whole Hz to the held key's pitch, bent; none
    // when no key is held, or when the pitch lies beyond the speaker's tones.
    std::optional<std::uint16_t> Tone() const;

private:
    struct Held {
        std::uint8_t channel;
        std::uint8_t key;
    };
    struct Channel {
        int bend = 0;  // -8192 to 8191
        // The bend at the wheel's end.
        std::uint8_t semitones = 2;
        std::uint8_t cents = 0;
        std::uint16_t rpn = 0x3FFF;  // the parameter chosen; 0x3FFF none
    };
    std::optional<std::uint16_t> ToneOf(const Held& held) const;
    // The channel and key that sound, as one number; -1 for none.
    int SoundingKey() const;
    void Release(std::uint8_t channel, std::uint8_t key);
    void Control(std::uint8_t channel, std::uint8_t controller, std::uint8_t value);

    std::vector<Held> held_;  // oldest first
    Channel channels_[16];
};

}  // namespace tones
