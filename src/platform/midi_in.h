// The MIDI input service, beside the keyboard's: a MIDI keyboard's channel messages, in the order
// they came, where the user turned it on (--midi-in in the window, a switch of the page). Until
// OpenMidiIn is called nothing of it is loaded, and nothing ever waits.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The kinds of channel message the program reads, as the status byte's high half gives them.
inline constexpr std::uint8_t kMidiNoteOff = 0x80;
inline constexpr std::uint8_t kMidiNoteOn = 0x90;
inline constexpr std::uint8_t kMidiControl = 0xB0;
inline constexpr std::uint8_t kMidiPitchWheel = 0xE0;

// One channel message (status 0x80 to 0xEF), whole; system messages (clock, active sensing,
// system exclusive) never come.
struct MidiMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;  // 0 for the messages of one data byte
    // Shift held on the computer's keyboard when the program read it: a modifier for those who
    // play and edit with both hands.
    bool shift = false;

    std::uint8_t Kind() const { return status & 0xF0; }
    std::uint8_t Channel() const { return status & 0x0F; }
    bool IsNoteOn() const { return Kind() == kMidiNoteOn && data2 != 0; }
    // A note-off, or a note-on of velocity 0, which keyboards send in its place.
    bool IsNoteOff() const {
        return Kind() == kMidiNoteOff || (Kind() == kMidiNoteOn && data2 == 0);
    }
    friend bool operator==(const MidiMessage&, const MidiMessage&) = default;
};

// Opens the input port named `port` (its name as the port list gives it, or the only one whose
// name contains it), or every input port when it is empty. A port that cannot be opened, or
// goes away later, is said in one line on the console; the program goes on with its keys.
void OpenMidiIn(const std::string& port);
// True when ReadMidiMessage would return at once; never waits.
bool MidiWaiting();
// The oldest message waiting; MidiWaiting must have said there is one.
MidiMessage ReadMidiMessage();
// Waits as WaitMs does, but ends as soon as a MIDI message waits: the whole milliseconds of
// the wait left then; 0 when it waited its time.
std::uint16_t WaitMsOrMidi(std::uint16_t delay_ms);
// Waits until a key or a MIDI message waits, serving the window meanwhile as ReadKeyCode does.
void WaitForKeyOrMidi();

}  // namespace platform
