// `vrandolk export SONG OUTPUT`: the song rendered as the speaker would sound it, loaded and
// played at once at ideal timing, into an audio or MIDI file. No window, no sound device.
#pragma once

#include <optional>
#include <string>

#include "export/formats.h"

namespace exporter {

// SONG and OUTPUT may each be "-", the standard stream.
struct ExportOptions {
    std::string song;
    std::string output;
    std::optional<int> delay_ms;  // instead of the song's own
    int rate_hz = kDefaultRateHz;
    std::optional<std::string> type;  // the format's name, whatever OUTPUT's extension
    bool no_clobber = false;          // an existing OUTPUT fails the export
    bool quiet = false;               // no progress line, no warnings
};

// Reads the song file and exports it; gives the exit code (0, or one of sysexits.h with a
// message on stderr).
int RunExport(const ExportOptions& options);

}  // namespace exporter
