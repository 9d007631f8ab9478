/*
 * Changes the process's working folder where one is given, then runs the command that the action
 * names and hands back its exit code. The order matters: relative paths a command opens are looked
 * up in the new folder.
 */
#include "cli/run_command.h"

#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/demo_songs_command.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/midi_command.h"

std::optional<int> RunCommand(const CommandLine& command) {
    if (command.directory && ::chdir(command.directory->c_str()) != 0) {
        std::cerr << "vrandolk: cannot work in " << *command.directory << ": "
                  << std::strerror(errno) << "\nTry 'vrandolk --help'.\n";
        return EX_USAGE;
    }
    switch (command.action) {
        case CommandLine::Action::DemoSongs:
            return CopyDemoSongs(command.demo_songs);
        case CommandLine::Action::Export:
            return exporter::RunExport(command.export_options);
        case CommandLine::Action::Import:
            return exporter::RunImport(command.import_command);
        case CommandLine::Action::ListMidi:
            return ListMidiPorts();
        // The folder stays changed for the caller, which carries on from there.
        default:
            return std::nullopt;
    }
}
