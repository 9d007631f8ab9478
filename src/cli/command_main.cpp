// `vrandolk`: the commands that need no window run here, linked with no SDL, X11 or sound
// library; the window and `play` are handed to the window program (main.cpp).
#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/command_line.h"
#include "cli/demo_songs_command.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/window_program.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (command.action == CommandLine::Action::Exit) return command.exit_code;
    if (command.action == CommandLine::Action::RunProgram ||
        command.action == CommandLine::Action::Play) {
        ExecWindowProgram(argv);  // before -C: the window program goes there itself
        return 1;
    }
    if (command.directory && ::chdir(command.directory->c_str()) != 0) {
        std::cerr << "vrandolk: cannot work in " << *command.directory << ": "
                  << std::strerror(errno) << "\nTry 'vrandolk --help'.\n";
        return EX_USAGE;
    }
    if (command.action == CommandLine::Action::DemoSongs) return CopyDemoSongs(command.demo_songs);
    if (command.action == CommandLine::Action::Export) {
        return exporter::RunExport(command.export_options);
    }
    return exporter::RunImport(command.import_command);
}
