// A MIDI keyboard's input ports through RtMidi: the list of them, and the input from those the
// user chose, its messages queued from RtMidi's threads for the main thread to read.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "midi/message_queue.h"
#include "platform/midi_in.h"

struct RtMidiWrapper;  // rtmidi_c.h

namespace midi {

// The MIDI system is VRANDOLK_MIDI_API's, alsa or jack; without it RtMidi's own choice, the
// first of ALSA and JACK that has a port.
Result<std::vector<std::string>> ListPorts();

// Where the input says what went wrong: a line for the console.
using Say = std::function<void(const std::string&)>;

class Input {
public:
    // Opens the ports `wanted` means (ChoosePorts): their channel messages queue up from now
    // on. What cannot be opened is said, a line each; none when no port opened. Never
    // destroyed: RtMidi's threads run until the process ends.
    static Input* Open(const std::string& wanted, Say say);

    int Fd() const { return queue_.Fd(); }
    bool Waiting() const { return !queue_.Empty(); }
    std::optional<platform::MidiMessage> Read() { return queue_.Pop(); }
    // Looks at the port list at most every kLookEvery: a port gone from it (its sender quit,
    // the keyboard unplugged) is said once.
    void Watch(std::chrono::steady_clock::time_point now);

private:
    struct Port {
        std::string name;
        RtMidiWrapper* device;
        bool gone = false;
    };
    explicit Input(Say say) : say_(std::move(say)) {}
    void OpenPort(const std::string& name);
    static void CloseAll();

    Say say_;
    MessageQueue queue_;
    RtMidiWrapper* lister_ = nullptr;  // a device with no port open, for the list
    std::vector<Port> ports_;
    std::chrono::steady_clock::time_point next_look_{};
};

}  // namespace midi
