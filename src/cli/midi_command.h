// `vrandolk --list-midi`: the MIDI input ports that --midi-in can open.
#pragma once

// Each port's name on standard output, a line each, and 0; with no port, a line on standard
// error says so, and 0 too. 69 (EX_UNAVAILABLE) when the MIDI system cannot be asked.
int ListMidiPorts();
