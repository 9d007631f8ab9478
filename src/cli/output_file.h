// What the commands write, whole or not at all: a copy that takes OUTPUT's place only when it
// is complete, or, for standard output ("-"), a pipe or a device, a scratch file copied there at
// the end (an encoder goes back to write its header, and such an OUTPUT cannot). And what the
// commands share besides: their messages, "vrandolk: " and what is wrong, on stderr, their
// progress line, and the signals that stop them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/replacement.h"

namespace exporter {

// What names standard input as a command's input and standard output as its output.
inline constexpr std::string_view kStandardStream = "-";

void Say(const std::string& line);
// The system's text for an error number.
std::string Reason(int error);

// One line on stderr where it is a terminal, rewritten in place at most ten times a second and
// erased at the end.
class ProgressLine {
public:
    explicit ProgressLine(bool quiet);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { Erase(); }
    // The line as printf writes it, from "\r"; nothing within a tenth of a second of the last.
    void Show(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Erase();

private:
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// Ctrl-C, a closed terminal and SIGTERM stop a command, unless it was started with one of them
// ignored (nohup): that stays as it was. A read or a write they come amid goes on; a sleep
// ends early, for the command to see them.
void CatchInterrupts();
// The one of them that came since, or 0.
int Interruption();
// Ends the process by that signal, as it would have ended it uncaught: the shell sees 128 + it.
void EndByInterruption();

// The two paths name one file (by one name, or through a link, or a hard link): writing the
// one would destroy the other. Never so for a standard stream.
bool IsSameFile(const std::string& a, const std::string& b);

class OutputFile {
public:
    // False, with errno set, where OUTPUT cannot be created; with `no_clobber` also when
    // anything has its name (EEXIST), a link, a FIFO or a device too, and no link is followed.
    bool Open(const std::string& path, bool no_clobber);
    // Where to write; a file, which may be sought.
    int descriptor() const { return descriptor_; }
    const std::string& name() const { return name_; }
    // False with errno set; every write asks the file layer's test hook first.
    bool Write(std::string_view bytes) const;
    // Puts what was written in OUTPUT's place: 0, or the exit code with its message said.
    int Finish();
    // Leaves OUTPUT as it was.
    void Abandon();

private:
    std::string name_;
    Replacement replacement_;
    int stream_ = -1;
    int descriptor_ = -1;
};

}  // namespace exporter
