#include "cli/midi_command.h"

#include <sysexits.h>

#include <iostream>

#include "midi/midi_ports.h"

int ListMidiPorts() {
    const auto ports = midi::ListPorts();
    if (!ports) {
        std::cerr << "vrandolk: the MIDI ports cannot be listed: " << ports.failure().message
                  << "\n";
        return EX_UNAVAILABLE;
    }
    // No port is an answer too: standard output stays empty for a script to read.
    if (ports->empty()) std::cerr << "vrandolk: there is no MIDI input port\n";
    for (const std::string& name : *ports) std::cout << name << "\n";
    return 0;
}
