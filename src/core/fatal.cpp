#include "core/fatal.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/announce.h"
#include "platform/console.h"
#include "platform/graphics.h"

namespace {

std::string& FileToRemove() {
    static std::string path;
    return path;
}

std::string& DiskErrorSentence() {
    static std::string sentence;
    return sentence;
}

GuardedFailureHandler guarded_failure_handler = nullptr;

}  // namespace

void SetGuardedFailureHandler(GuardedFailureHandler handler) { guarded_failure_handler = handler; }

void RemoveOnFailure(std::string_view path) { FileToRemove() = path; }

void SayOnDiskError(std::string_view sentence) { DiskErrorSentence() = sentence; }

void RemoveUnfinishedFile() {
    if (FileToRemove().empty()) return;
    ::unlink(FileToRemove().c_str());
    FileToRemove().clear();
}

int ErrorNumberOfWrite(int system_error) {
    return system_error == ENOSPC ? kDiskFullError : system_error;
}

void WriteConsole(std::string_view text, bool is_error) {
    const int error_number = platform::WriteConsoleLine(
        text, is_error ? platform::ConsoleStream::Error : platform::ConsoleStream::Output);
    if (error_number != 0) RuntimeError(ErrorNumberOfWrite(error_number), "console");
}

void AbortOnDiskError() {
    if (!DiskErrorSentence().empty()) platform::Announce(DiskErrorSentence());
    RemoveUnfinishedFile();
    platform::CloseGraphics();
    WriteConsole("", true);
    WriteConsole("Chyba I/O pristupu k disku", true);
    platform::EndProcess(2);
}

void RuntimeError(int error_number, std::string_view location) {
    RemoveUnfinishedFile();
    if (guarded_failure_handler != nullptr) guarded_failure_handler(error_number, location);
    const std::string line =
        "Runtime error " + std::to_string(error_number) + " at " + std::string(location) + ".";
    // Nothing is left to report its failure to.
    platform::WriteConsoleLine(line, platform::ConsoleStream::Error);
    platform::EndProcess(error_number);
}
