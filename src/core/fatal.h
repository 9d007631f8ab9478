// The ends of the program other than Esc.
#pragma once

#include <string_view>

#include "core/text.h"

// A file needed for recording or saving cannot be opened: exit code 2.
[[noreturn]] void AbortOnDiskError();
// A guarded operation failed: "Runtime error N at L." and exit code N; nothing is shut down.
[[noreturn]] void RuntimeError(int error_number, std::string_view location);
// A file that the program's fatal ends remove first, so that no partial copy is left behind;
// an empty name clears it.
void RemoveOnFailure(const Text& name);
// A console line, guarded.
void WriteConsole(std::string_view text, bool is_error = false);
