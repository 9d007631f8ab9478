#include "app/main_loop.h"

#include <string>

#include "app/indicators.h"
#include "app/key_commands.h"
#include "app/transport.h"
#include "core/app_state.h"
#include "core/fatal.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/frame.h"
#include "screen/keyboard.h"
#include "screen/meters.h"
#include "song/fields.h"
#include "tones/tones.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr char kBannerSquare = '\xFE';  // a small filled square

void StartUp() {
    app = AppState{};
    app.WorkingFileName = Text("vrandolk.tmp");
    InfoField(1) = Text("output");
    WriteConsole("Vrandolk v1.0          (c) 2002 The Vrandolk developers");
    WaitMs(300);
    WriteConsole(std::string(1, kBannerSquare) + " Nahravam ...");
    WaitMs(500);
    if (OpenGraphics(VgaAdapter, VgaHighMode, " ") != 0) {
        WriteConsole("Nelze zavest VGA rezim 640x480x16", true);
        EndProcess(1);
    }
    DrawStartScreen();
}

}  // namespace

void DrawStartScreen() {
    SetShutdownRoutine(ShutDown);
    DrawScreenFrame();
    app.PitchStep = 1;
    app.ShownPitchStep = 0;
    app.StatusDirty = true;
    app.PlaybackDelay = 100;
    DrawKeyboard();
    DimIndicator(ToneIndicator);
    DrawShadowText(488, 82, FormatNumber(app.PlaybackDelay), White);
    for (std::uint8_t n = 1; n <= kInfoFieldCount; ++n) ShowField(n);
}

void RunProgram() {
    StartUp();
    for (;;) RunPass();
}

void RunPass() {
    KeyPhase();
    TonePhase();
    PitchPhase();
    StatusPhase();
    PlaybackPhase();
    ExitPhase();
}

void KeyPhase() {
    app.CurrentKey = 0;
    if (!KeyWaiting()) return;
    app.CurrentKey = ReadKeyCode();
    if (app.CurrentKey != 0) {
        Dispatch(FirstCodeCommands(), app.CurrentKey);
        return;
    }
    // An extended key: its second code follows at once.
    app.CurrentKey = ReadKeyCode();
    Dispatch(SecondCodeCommands(), app.CurrentKey);
}

void ExitPhase() {
    if (app.CurrentKey == kEsc) ShutDown();
}

void ShutDown() {
    RemoveUnfinishedFile();  // a save the closed window cut short
    CloseGraphics();
    // Opening under the last bound name fails when this run never bound the handle: then a
    // working file left by an earlier run stays. An open recording is closed (written out) first.
    if (OpenForReading(app.WorkingFile)) {
        CloseFile(app.WorkingFile);
        DeleteFile(app.WorkingFile);
    }
    EndProcess(0);
}
