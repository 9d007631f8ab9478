// RtMidi's C interface, loaded the first time it is asked for: a program that plays no MIDI
// maps none of it, nor the ALSA and JACK libraries under it.
#pragma once

#include <rtmidi/rtmidi_c.h>

#include <functional>
#include <string>

#include "core/result.h"

namespace midi {

// What the ports call of the library.
struct RtMidiCalls {
    decltype(&rtmidi_in_create) in_create = nullptr;
    decltype(&rtmidi_in_free) in_free = nullptr;
    decltype(&rtmidi_get_port_count) port_count = nullptr;
    decltype(&rtmidi_get_port_name) port_name = nullptr;
    decltype(&rtmidi_open_port) open_port = nullptr;
    decltype(&rtmidi_in_set_callback) set_callback = nullptr;
    decltype(&rtmidi_in_ignore_types) ignore_types = nullptr;
};

// The library's calls, loaded once, or why they cannot be.
Result<const RtMidiCalls*> LoadRtMidi();

// Runs `call`, keeping what RtMidi and the ALSA and JACK libraries print meanwhile from the
// terminal (RtMidi's own reason for a failure, three lines with blank ones around it): the
// reason, in a line, or empty when nothing was said. From the main thread only.
std::string Quietly(const std::function<void()>& call);

}  // namespace midi
