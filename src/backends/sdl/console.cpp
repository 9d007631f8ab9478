// The text console is the terminal that started the program; the end of the process closes
// the window and the sound card first.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/sdl/backend.h"
#include "backends/sdl/trace.h"
#include "core/cp437.h"
#include "platform/console.h"

namespace {

// A reader that went away is a failed write with its error number, not the end of the process.
void IgnoreBrokenPipe() {
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

}  // namespace

namespace platform {

int WriteConsoleLine(std::string_view text, ConsoleStream stream) {
    IgnoreBrokenPipe();
    std::FILE* file = stream == ConsoleStream::Output ? stdout : stderr;
    std::fflush(file);  // whatever SDL or the C library wrote there goes first
    const std::string line = Cp437ToUtf8(text) + "\n";
    const int fd = fileno(file);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// SDL would turn them into a quit event that only a window's loop takes.
void TakeOwnSignals() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

void EndProcess(int exit_code) {
    platform::sdl::SayLastWords();
    platform::sdl::CloseAudio();
    platform::sdl::CloseVideo();
    platform::sdl::trace::Write();
    SDL_Quit();
    std::fflush(nullptr);
    std::exit(exit_code);
}

}  // namespace platform
