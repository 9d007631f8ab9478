// Start-up, the main loop and shut-down.
#pragma once

struct AppState;

// The program: start-up, then passes of the main loop on `app` until the process ends.
[[noreturn]] void RunProgram(AppState& app);

// What start-up draws and sets once graphics are open, before the first pass.
void DrawStartScreen(AppState& app);
// The main screen again after another (the editor): as the state and the working file's song
// have it.
void DrawMainScreen(AppState& app);

// One pass of the main loop: its six phases in order.
void RunPass(AppState& app);

void KeyPhase(AppState& app);
void ExitPhase(AppState& app);
// What Esc does at the end of a pass; also run when the window is closed.
[[noreturn]] void ShutDown(AppState& app);
