// The ends of the program other than Esc, and what turns a failure into one.
#pragma once

#include <string_view>

#include "core/result.h"

// A file needed for recording or saving cannot be opened, written in place or renamed: exit
// code 2.
[[noreturn]] void AbortOnDiskError();
// The sentence that end announces first, for those who cannot see the console: what the
// operation under way was; an empty one clears it.
void SayOnDiskError(std::string_view sentence);
// A guarded operation failed: "Runtime error N at L." and exit code N; nothing is shut down.
[[noreturn]] void RuntimeError(const Failure& failure);
// A guarded operation's outcome: on a failure the program ends there, by its run-time error,
// or, for a copy that could not take its song's place, as a failed create ends it.
void Guard(const Status& done);
// The outcome of an open, which the program tests itself, after the guarded close of an open
// handle that comes first.
bool Opened(const Result<bool>& opened);
// A file that the program's fatal ends remove first, so that no partial copy is left behind;
// an empty path clears it.
void RemoveOnFailure(std::string_view path);
// Removes that file now; the end through a closed window does it too.
void RemoveUnfinishedFile();
// A console line, guarded.
void WriteConsole(std::string_view text, bool is_error = false);
