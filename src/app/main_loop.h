// Start-up, the main loop and shut-down.
#pragma once

// The program: start-up, then passes of the main loop until the process ends.
[[noreturn]] void RunProgram();

void KeyPhase();
void ExitPhase();
// What Esc does at the end of a pass; also run when the window is closed.
[[noreturn]] void ShutDown();
