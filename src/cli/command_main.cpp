// `vrandolk`: the commands that need no window run here, linked with no SDL, X11 or sound
// library; the window and `play` are handed to the window program (main.cpp).
#include <iostream>

#include "cli/command_line.h"
#include "cli/run_command.h"
#include "cli/window_program.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (command.action == CommandLine::Action::Exit) return command.exit_code;
    if (command.action == CommandLine::Action::RunProgram ||
        command.action == CommandLine::Action::Play) {
        ExecWindowProgram(argv);  // before -C: the window program goes there itself
        return 1;
    }
    return RunCommand(command).value_or(0);
}
