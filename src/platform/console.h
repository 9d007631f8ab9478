// The text console and the end of the process.
#pragma once

#include <string_view>

namespace platform {

enum class ConsoleStream { Output, Error };

// Writes code page 437 text and a line end. Returns 0, or the error number of a failed write.
int WriteConsoleLine(std::string_view text, ConsoleStream stream = ConsoleStream::Output);

[[noreturn]] void EndProcess(int exit_code);

// The routine that shuts the program down as Esc does. The backend runs it, with `context`,
// when the user closes the window, wherever the program is; it must end the process.
using ShutdownRoutine = void (*)(void* context);
void SetShutdownRoutine(ShutdownRoutine routine, void* context);
// Before anything else: the caller takes SIGINT, SIGTERM and SIGHUP itself (a command without a
// window), and the backend leaves them alone.
void TakeOwnSignals();
// The program is busy without waiting or polling (a long file): the backend looks at its
// window now and then meanwhile, so that closing it still ends the program at once.
void ServeWhileBusy();

}  // namespace platform
