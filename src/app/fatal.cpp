/*
 * Ends the program on failures it does not recover from, and keeps the two strings those ends use:
 * the file to remove and the sentence to announce. An operation sets them beforehand and clears
 * them with an empty string. Guard and Opened turn a failed result into one of the ends, so the
 * code after them runs just when there was no failure.
 */
#include "app/fatal.h"

#include <unistd.h>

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

}  // namespace

void RemoveOnFailure(std::string_view path) { FileToRemove() = path; }

void SayOnDiskError(std::string_view sentence) { DiskErrorSentence() = sentence; }

void RemoveUnfinishedFile() {
    if (FileToRemove().empty()) return;
    ::unlink(FileToRemove().c_str());
    // Forgotten once removed, so a second call does nothing, as when the console fails during
    // AbortOnDiskError and RuntimeError follows.
    FileToRemove().clear();
}

void WriteConsole(std::string_view text, bool is_error) {
    const int error_number = platform::WriteConsoleLine(
        text, is_error ? platform::ConsoleStream::Error : platform::ConsoleStream::Output);
    // RuntimeError writes its own line without this function; otherwise a broken console would
    // have the two calling each other endlessly.
    if (error_number != 0) RuntimeError({ErrorNumberOfWrite(error_number), "console", {}, false});
}

void AbortOnDiskError() {
    if (!DiskErrorSentence().empty()) platform::Announce(DiskErrorSentence());
    RemoveUnfinishedFile();
    platform::CloseGraphics();
    WriteConsole("", true);
    WriteConsole("Chyba I/O pristupu k disku", true);
    platform::EndProcess(2);
}

void RuntimeError(const Failure& failure) {
    RemoveUnfinishedFile();
    const std::string line =
        "Runtime error " + std::to_string(failure.error_number) + " at " + failure.place + ".";
    // Nothing is left to report its failure to.
    platform::WriteConsoleLine(line, platform::ConsoleStream::Error);
    platform::EndProcess(failure.error_number);
}

void Guard(const Status& done) {
    if (done) return;
    if (done.failure().unplaced) AbortOnDiskError();  // as when the file cannot be created
    RuntimeError(done.failure());
}

bool Opened(const Result<bool>& opened) {
    if (!opened) RuntimeError(opened.failure());
    return *opened;
}
