#include "core/fatal.h"

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"

namespace {

Text& FileToRemove() {
    static Text name;
    return name;
}

void RemoveUnfinishedFile() {
    if (FileToRemove().empty()) return;
    std::remove(std::string(FileToRemove().view()).c_str());
    FileToRemove().Clear();
}

}  // namespace

void RemoveOnFailure(const Text& name) { FileToRemove() = name; }

void WriteConsole(std::string_view text, bool is_error) {
    const int error_number =
        WriteConsoleLine(text, is_error ? ConsoleStream::Error : ConsoleStream::Output);
    if (error_number != 0) RuntimeError(error_number, "console");
}

void AbortOnDiskError() {
    RemoveUnfinishedFile();
    CloseGraphics();
    WriteConsole("", true);
    WriteConsole("Chyba I/O pristupu k disku", true);
    EndProcess(2);
}

void RuntimeError(int error_number, std::string_view location) {
    RemoveUnfinishedFile();
    const std::string line =
        "Runtime error " + std::to_string(error_number) + " at " + std::string(location) + ".";
    WriteConsoleLine(line, ConsoleStream::Error);  // nothing is left to report its failure to
    EndProcess(error_number);
}
