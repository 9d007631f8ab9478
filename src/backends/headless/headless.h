// The test backend: the whole program runs in-process with scripted keys, a virtual clock, a
// speaker log, a captured console and a log of what was announced. Ending the process unwinds to
// Run() as an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input/key_buffer.h"
#include "platform/console.h"
#include "platform/midi_in.h"

namespace headless {

// One scripted input: a key (code 0 for an extended key with its second code), or the user
// closing the window. Without a time it is typed as soon as the program has taken the key
// before it; with a time it arrives at that virtual time and goes through the 15-key buffer.
struct ScriptedInput {
    std::uint8_t code = 0;
    std::uint8_t second = 0;
    bool close_window = false;
    std::optional<std::uint64_t> at_ms;
    std::uint8_t held = 0;  // the modifiers held with it, as input::kShiftHeld and the rest
    // A MIDI keyboard's message instead of a key, where the program opened MIDI input.
    std::optional<platform::MidiMessage> midi;

    ScriptedInput At(std::uint64_t ms) const {
        ScriptedInput timed = *this;
        timed.at_ms = ms;
        return timed;
    }
    // With Shift, Ctrl or both held, for those who read keys whole.
    ScriptedInput Shift() const { return Holding(input::kShiftHeld); }
    ScriptedInput Ctrl() const { return Holding(input::kCtrlHeld); }

private:
    ScriptedInput Holding(std::uint8_t modifier) const {
        ScriptedInput held_with = *this;
        held_with.held |= modifier;
        return held_with;
    }
};

ScriptedInput Key(char ch);
ScriptedInput Code(std::uint8_t code);
ScriptedInput Extended(std::uint8_t second);
ScriptedInput CloseWindow();
// MIDI messages: a key struck (with `velocity`) and let go on `channel` (0 to 15), the wheel.
ScriptedInput NoteOn(std::uint8_t key, std::uint8_t velocity = 100, std::uint8_t channel = 0);
ScriptedInput NoteOff(std::uint8_t key, std::uint8_t channel = 0);
ScriptedInput Midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0);
// Each character of `text` as a key.
std::vector<ScriptedInput> Keys(const std::string& text);

struct SpeakerEvent {
    enum class Kind { Start, Stop };
    std::uint64_t at_ms;
    Kind kind;
    std::uint16_t hz;  // 0 for Stop
    friend bool operator==(const SpeakerEvent&, const SpeakerEvent&) = default;
};

struct ConsoleLine {
    platform::ConsoleStream stream;
    std::string text;  // code page 437, as the program wrote it
    std::uint64_t at_ms;
};

struct Announcement {
    std::uint64_t at_ms;  // when it was said
    std::string text;     // code page 437, as the program made it
    friend bool operator==(const Announcement&, const Announcement&) = default;
};

struct RunResult {
    // The process ended (EndProcess) with exit_code; otherwise the script ran out while the
    // program still ran, and it was stopped where it was.
    bool ended = false;
    int exit_code = -1;
};

// A fresh machine: clock 0, no keys, empty logs, graphics closed, console writable.
void Reset();
void Script(const std::vector<ScriptedInput>& inputs);
void SetGraphicsFails(bool fails);
// Console writes fail with this error number from now on (0: they succeed).
void SetConsoleError(int error_number);
// The port the program asked to open MIDI input from ("" for every one), if it asked.
std::optional<std::string> MidiOpened();

RunResult Run(const std::function<void()>& entry);

// Called at the end of every WaitMs (the clock at the wait's end) and at every KeyWaiting, so
// that a test can look at the screen in the middle of a pass or between passes.
using Observer = void (*)();
void SetWaitObserver(Observer observer);
void SetPollObserver(Observer observer);

std::uint64_t NowMs();
const std::vector<SpeakerEvent>& SpeakerLog();
const std::vector<ConsoleLine>& Console();
// What was said, in order: a tone's readout at the end of its quiet, and not at all when a key
// or another announcement came first; one still waiting when the run ends is said, as no key
// follows it.
const std::vector<Announcement>& Announcements();
bool GraphicsOpen();
// Scripted inputs not yet delivered to the program.
std::size_t InputsLeft();

}  // namespace headless
