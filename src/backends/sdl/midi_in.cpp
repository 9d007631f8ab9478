// The MIDI input of --midi-in: the ports' messages, read by the main loop and its waits. Until
// it is opened nothing of it is loaded, and no wait watches more than it did.
#include <string>

#include "backends/sdl/backend.h"
#include "core/cp437.h"
#include "midi/midi_ports.h"
#include "platform/console.h"
#include "platform/midi_in.h"

namespace platform::sdl {
namespace {

midi::Input* input = nullptr;

// Port names are UTF-8; the console's lines are code page 437.
std::string AsCp437(const std::string& text) {
    std::string converted;
    for (const char32_t ch : DecodeUtf8(text)) {
        converted += static_cast<char>(UnicodeToCp437(ch).value_or('?'));
    }
    return converted;
}

}  // namespace

int MidiFd() { return input != nullptr ? input->Fd() : -1; }

bool MidiQueued() {
    if (input == nullptr) return false;
    input->Watch(Clock::now());
    return input->Waiting();
}

}  // namespace platform::sdl

namespace platform {

void OpenMidiIn(const std::string& port) {
    if (sdl::input != nullptr) return;
    sdl::input = midi::Input::Open(port, [](const std::string& line) {
        WriteConsoleLine("vrandolk: " + sdl::AsCp437(line), ConsoleStream::Error);
    });
}

bool MidiWaiting() { return sdl::MidiQueued(); }

MidiMessage ReadMidiMessage() {
    MidiMessage message =
        sdl::input != nullptr ? sdl::input->Read().value_or(MidiMessage{}) : MidiMessage{};
    // The keyboard's state as the events taken so far left it.
    message.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    return message;
}

}  // namespace platform
