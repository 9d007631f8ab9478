/*
 * Collects a command's output on a seekable descriptor and delivers it only in Finish: a regular
 * file through the replacement steps of core/replacement.h, a stream by copying a scratch file
 * into it. After Open, stream_ tells the two ways apart, -1 meaning a replacement. Open comes
 * first, then the writing, then Finish or Abandon. The signal handler only notes a number, so a
 * command has to look at Interruption() itself and tidy up before it calls EndByInterruption.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text_file.h"

namespace exporter {
namespace {

// Zero stands for no signal, as no signal has that number; a later signal overwrites an earlier
// one.
volatile std::sig_atomic_t interruption = 0;

void Interrupt(int signal_number) { interruption = signal_number; }

// A pipe or a device the user named, or reached through a link of theirs.
bool IsStream(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a FIFO counts unless IsForeignLink refuses it. A path that
    // does not exist, or a folder, is no stream and goes the way of a replacement.
    return path == kStandardStream || (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
                                       !S_ISDIR(info.st_mode) && !IsForeignLink(path));
}

// An unnamed file in the temporary folder, gone when closed; a named one at once unlinked
// where the file system has no unnamed files.
int OpenScratch() {
    const char* folder = std::getenv("TMPDIR");
    const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    // mkostemp puts the real name over the six X's in place, and unlink then needs that name.
    std::string name = directory + "/vrandolk-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

bool WriteAll(int descriptor, std::string_view name, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if ((errno = AskFileFault("write", name)) != 0) return false;
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that takes nothing sets no error, and errno is still the 0 of the hook
            // above; without this the message would give no cause.
            if (put == 0) errno = ENOSPC;
            return false;
        }
        // A pipe may take less than it is offered: if 65536 of 100000 bytes go, the next round
        // offers the other 34464.
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// The scratch file, from its start, into the stream.
bool CopyScratch(int scratch, int stream, std::string_view name) {
    // The offset stands where the last write or seek left it, so the copy has to rewind first.
    if (::lseek(scratch, 0, SEEK_SET) != 0) return false;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(scratch, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(stream, name, {block, static_cast<std::size_t>(got)})) return false;
    }
}

}  // namespace

void Say(const std::string& line) { std::fprintf(stderr, "vrandolk: %s\n", line.c_str()); }

std::string Reason(int error) { return std::strerror(error); }

ProgressLine::ProgressLine(bool quiet) : shown_(!quiet && ::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(const char* format, ...) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // The interval counts only while a line is showing: the first call, and one just after Erase,
    // write at once.
    if (written_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fflush(stderr);
    written_ = true;
}

void ProgressLine::Erase() {
    if (written_) std::fprintf(stderr, "\r\033[K");
    written_ = false;
}

void CatchInterrupts() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction inherited {};
        if (::sigaction(signal_number, nullptr, &inherited) == 0 &&
            inherited.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = Interrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal_number, &action, nullptr);
    }
}

int Interruption() { return interruption; }

void EndByInterruption() {
    const int signal_number = interruption;
    // With Interrupt still in place, raise would only note the signal again and return. Needs a
    // signal to have come; SIGINT, 2, then shows in the shell as 130.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    if (a == kStandardStream || b == kStandardStream) return false;
    struct stat first {};
    struct stat second {};
    // An inode number is unique only within its device, so both must match. A path that cannot be
    // examined, such as an output not made yet, matches nothing.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool OutputFile::Open(const std::string& path, bool no_clobber) {
    name_ = path;
    // With no_clobber, whatever has the name is kept, a device or a FIFO too.
    if (path == kStandardStream || (!no_clobber && IsStream(path))) {
        stream_ = path == kStandardStream ? STDOUT_FILENO
                                          : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (stream_ < 0) return false;
        descriptor_ = OpenScratch();
        return descriptor_ >= 0;
    }
    if (!StartReplacement(path, replacement_, FileFaultCheck(path), no_clobber)) return false;
    descriptor_ = replacement_.descriptor;
    return true;
}

bool OutputFile::Write(std::string_view bytes) const { return WriteAll(descriptor_, name_, bytes); }

void OutputFile::Abandon() {
    if (stream_ < 0) {
        AbandonReplacement(replacement_);
        return;
    }
    if (descriptor_ >= 0) ::close(descriptor_);
    // Standard output belongs to the process and stays open; a stream opened here is closed.
    if (stream_ != STDOUT_FILENO) ::close(stream_);
    descriptor_ = stream_ = -1;
}

int OutputFile::Finish() {
    if (stream_ >= 0) {
        const bool copied = CopyScratch(descriptor_, stream_, name_);
        // Kept before Abandon, whose closes may change errno.
        const int error = errno;
        Abandon();
        if (copied) return 0;
        Say("cannot write " + name_ + ": " + Reason(error));
        return EX_IOERR;
    }
    const ReplacementStep failed = FinishReplacement(replacement_, FileFaultCheck(name_));
    if (failed == ReplacementStep::Done) return 0;
    const int error = errno;
    AbandonReplacement(replacement_);
    // A failure to take OUTPUT's name gives 73, one at any other step 74.
    if (failed == ReplacementStep::Place) {
        Say("cannot create " + name_ + ": " + Reason(error));
        return EX_CANTCREAT;
    }
    Say("cannot write " + name_ + ": " + Reason(error));
    return EX_IOERR;
}

}  // namespace exporter
