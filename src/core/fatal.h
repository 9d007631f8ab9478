// The ends of the program other than Esc.
#pragma once

#include <string_view>

// The run time's number for a write that stores fewer bytes than asked, a full disk among them.
inline constexpr int kDiskFullError = 101;

// A file needed for recording or saving cannot be opened, written in place or renamed: exit
// code 2.
[[noreturn]] void AbortOnDiskError();
// The sentence that end announces first, for those who cannot see the console: what the
// operation under way was; an empty one clears it.
void SayOnDiskError(std::string_view sentence);
// A guarded operation failed: "Runtime error N at L." and exit code N; nothing is shut down.
[[noreturn]] void RuntimeError(int error_number, std::string_view location);
// A tool that runs in the program's place (the exporter) ends a failed guarded operation in
// its own way: the handler gets the error number and the location, and must not return.
using GuardedFailureHandler = void (*)(int error_number, std::string_view location);
void SetGuardedFailureHandler(GuardedFailureHandler handler);
// The error number of a failed write or flush: a full disk is 101, as a short write is.
int ErrorNumberOfWrite(int system_error);
// A file that the program's fatal ends remove first, so that no partial copy is left behind;
// an empty path clears it.
void RemoveOnFailure(std::string_view path);
// Removes that file now; the end through a closed window does it too.
void RemoveUnfinishedFile();
// A console line, guarded.
void WriteConsole(std::string_view text, bool is_error = false);
