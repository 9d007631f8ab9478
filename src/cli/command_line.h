// The command line: with no arguments the program itself; options choose its folder and full
// screen, or run the exporter or the importer beside it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/play_command.h"
#include "screen/language.h"

struct CommandLine {
    enum class Action { RunProgram, Export, Import, Play, DemoSongs, ListMidi, Exit };
    Action action = Action::RunProgram;
    int exit_code = 0;  // of Exit: after the help, the version or a usage error, all printed
    std::optional<std::string> directory;
    std::string demo_songs;  // of DemoSongs: where to copy them
    bool full_screen = false;
    bool announce = false;                     // speak what changes on the screen
    std::optional<screen::Language> language;  // --lang; the screen is Czech without it
    platform::SpeakerOutput speaker;           // of the program, or of play
    std::optional<std::string> midi_in;        // --midi-in: the port, empty for every one
    exporter::ExportOptions export_options;
    exporter::ImportCommand import_command;
    PlayCommand play_command;
};

// Parses the arguments; the help and the version go to `out`, what is wrong with them to `err`
// (exit code 64, the usage error of sysexits.h).
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);
