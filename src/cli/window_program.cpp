#include "cli/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Beside this program in a build; where the install puts it, relative to the installed
// `vrandolk`, in a package.
constexpr const char* kBeside = "vrandolk-window";
constexpr const char* kInstalled = VRANDOLK_WINDOW_FROM_BINDIR;

}  // namespace

void ExecWindowProgram(char** argv) {
    // The program's own file, not its name in argv or PATH, which its caller chooses.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "vrandolk: cannot find its own program: " << error.message() << "\n";
        return;
    }
    std::filesystem::path window = self.parent_path() / kBeside;
    if (!std::filesystem::exists(window, error)) window = self.parent_path() / kInstalled;
    ::execv(window.c_str(), argv);
    std::cerr << "vrandolk: cannot start the window program " << window.string() << ": "
              << std::strerror(errno) << "\n";
}
