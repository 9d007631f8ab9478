// Start-up, the main loop and shut-down.
#pragma once

// The program: start-up, then passes of the main loop until the process ends.
[[noreturn]] void RunProgram();

// What start-up draws and sets once graphics are open, before the first pass.
void DrawStartScreen();

// One pass of the main loop: its six phases in order.
void RunPass();

void KeyPhase();
void ExitPhase();
// What Esc does at the end of a pass; also run when the window is closed.
[[noreturn]] void ShutDown();
