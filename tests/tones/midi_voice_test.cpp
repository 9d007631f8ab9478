// A MIDI keyboard's voice: which tone sounds after each message, which keys count as struck,
// and the wheel's bend by its channel's range.
#include "tones/midi_voice.h"

#include <gtest/gtest.h>

#include <vector>

namespace tones {
namespace {

using platform::MidiMessage;

// The status byte carries the kind of message in its high four bits and the channel, 0 to 15, in
// the low four.
MidiMessage On(std::uint8_t key, std::uint8_t channel = 0, std::uint8_t velocity = 90) {
    return {static_cast<std::uint8_t>(0x90 | channel), key, velocity};
}
MidiMessage Off(std::uint8_t key, std::uint8_t channel = 0) {
    return {static_cast<std::uint8_t>(0x80 | channel), key, 64};
}
// `value` has 14 bits, 0 to 16383 with the centre at 8192, and is sent low seven bits first: 8192
// becomes 0 and 64, 16383 becomes 127 and 127.
MidiMessage Wheel(int value, std::uint8_t channel = 0) {
    return {static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(value & 0x7F),
            static_cast<std::uint8_t>(value >> 7)};
}
MidiMessage Control(std::uint8_t controller, std::uint8_t value, std::uint8_t channel = 0) {
    return {static_cast<std::uint8_t>(0xB0 | channel), controller, value};
}

TEST(MidiVoice, TheKeyHeldLastSoundsAndLettingGoBringsBackTheOneBefore) {
    struct Case {
        const char* what;
        std::vector<MidiMessage> messages;
        int tone;  // after them; 0 for none
    };
    // Key 0 is 8.18 Hz, so it goes up two octaves to 32.7 and sounds as 33. For key 127 the
    // divisor 95 gives 12559.8 Hz, and 12559 is the highest whole tone with that divisor. Wheel
    // down by the default 2 semitones takes 440 to 392, by 12 to 220 and by 1 to 415. Controllers
    // 101 and 100 choose the parameter that 6 and 38 then set, so their order matters.
    const Case cases[] = {
        {"A4 is 440 Hz", {On(69)}, 440},
        {"middle C, the speaker's nearest whole Hz", {On(60)}, 262},
        {"the last key struck wins", {On(60), On(69)}, 440},
        {"letting it go brings back the one still held", {On(60), On(69), Off(69)}, 262},
        {"letting go of one not sounding changes nothing", {On(60), On(69), Off(60)}, 440},
        {"a note-on of velocity 0 lets go", {On(69), On(69, 0, 0)}, 0},
        {"the same key on two channels is two keys", {On(69, 0), On(69, 1), Off(69, 1)}, 440},
        {"struck again while held, it is the last", {On(60), On(69), On(60), Off(60)}, 440},
        {"all notes off lets go of its channel", {On(60, 1), On(69), Control(123, 0)}, 262},
        {"all sound off too", {On(69), Control(120, 0)}, 0},
        {"the lowest key, moved up to the speaker's range", {On(0)}, 33},
        {"the highest key: the speaker has no tone nearer 12543.9 Hz", {On(127)}, 12559},
        {"the wheel up, 2 semitones by default", {On(69), Wheel(16383)}, 494},
        {"the wheel down", {On(69), Wheel(0)}, 392},
        {"the wheel's centre", {On(69), Wheel(16383), Wheel(8192)}, 440},
        {"the wheel of another channel bends not", {On(69), Wheel(16383, 1)}, 440},
        {"a range of 12 semitones by RPN 0",
         {Control(101, 0), Control(100, 0), Control(6, 12), On(69), Wheel(0)},
         220},
        {"a range of 1 semitone and 0 cents",
         {Control(101, 0), Control(100, 0), Control(6, 1), Control(38, 0), On(69), Wheel(0)},
         415},
        {"data entry of another RPN leaves the range",
         {Control(101, 0), Control(100, 1), Control(6, 12), On(69), Wheel(0)},
         392},
        {"velocity and other controllers change nothing",
         {On(69, 0, 1), Control(7, 0), Control(64, 127)},
         440},
    };
    for (const Case& c : cases) {
        // A new voice for each case, so no held key, bend or range carries over.
        MidiVoice voice;
        for (const MidiMessage& message : c.messages) voice.Take(message);
        EXPECT_EQ(voice.Tone().value_or(0), c.tone) << c.what;
    }
}

TEST(MidiVoice, SaysWhatEachMessageStruckAndWhetherTheKeyChanged) {
    MidiVoice voice;
    const auto struck = voice.Take(On(69));
    EXPECT_EQ(struck.struck, 440);
    EXPECT_TRUE(struck.key_changed);
    const auto bent = voice.Take(Wheel(12000));
    // `struck` is empty for anything but a struck key, while `key_changed` also covers releases.
    EXPECT_FALSE(bent.struck);
    EXPECT_FALSE(bent.key_changed) << "a bend moves the tone, not the key";
    // 12000 is 3808 above the centre, about 0.93 of a semitone, or some 464 Hz.
    EXPECT_GT(voice.Tone().value_or(0), 440);
    EXPECT_TRUE(voice.Take(On(60)).key_changed);
    EXPECT_TRUE(voice.Take(Off(60)).key_changed) << "A4 comes back";
    // Key 61 was never held, so letting it go changes nothing.
    EXPECT_FALSE(voice.Take(Off(61)).key_changed);
    // Going from the last held key to silence counts as a change too.
    EXPECT_TRUE(voice.Take(Off(69)).key_changed);
    EXPECT_FALSE(voice.Tone());
}

}  // namespace
}  // namespace tones
