// What both programs do first: go to the working folder, and run a command that needs no
// window (the songs that come with the program, export, import).
#pragma once

#include <optional>

#include "cli/command_line.h"

// The exit code of such a command, or of a folder it cannot work in; none where the command
// line asks for the window or `play`, which go on in the folder.
std::optional<int> RunCommand(const CommandLine& command);
