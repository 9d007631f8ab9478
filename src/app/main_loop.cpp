#include "app/main_loop.h"

#include <string>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/key_commands.h"
#include "app/tone_phase.h"
#include "app/transport.h"
#include "app/views.h"
#include "app/fatal.h"
#include "platform/announce.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/frame.h"
#include "screen/indicators.h"

namespace {

constexpr char kBannerSquare = '\xFE';  // a small filled square

void StartUp() {
    app = AppState{};
    app.WorkingFileName = Text("vrandolk.tmp");
    InfoField(1) = Text("output");
    WriteConsole("Vrandolk v1.0          (c) 2002 The Vrandolk developers");
    platform::WaitMs(300);
    WriteConsole(std::string(1, kBannerSquare) + " Nahravam ...");
    platform::WaitMs(500);
    if (platform::OpenGraphics() != 0) {
        WriteConsole("Nelze zavest VGA rezim 640x480x16", true);
        platform::Announce(sentence::NoScreen());
        platform::EndProcess(1);
    }
    DrawStartScreen();
}

}  // namespace

void DrawStartScreen() {
    platform::SetShutdownRoutine(ShutDown);
    screen::DrawScreenFrame();
    app.PitchStep = 1;
    app.ShownPitchStep = 0;
    app.StatusDirty = true;
    app.PlaybackDelay = song::kDefaultDelayMs;
    DrawKeyboard();
    screen::DimIndicator(screen::ToneIndicator);
    screen::DrawShadowText(488, 82, FormatNumber(app.PlaybackDelay), platform::White);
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
    if (!platform::KeyWaiting()) return;
    app.CurrentKey = platform::ReadKeyCode();
    if (app.CurrentKey != 0) {
        Dispatch(FirstCodeCommands(), app.CurrentKey);
        return;
    }
    // An extended key: its second code follows at once.
    app.CurrentKey = platform::ReadKeyCode();
    Dispatch(SecondCodeCommands(), app.CurrentKey);
}

void ExitPhase() {
    if (app.CurrentKey == platform::kEsc) ShutDown();
}

void ShutDown() {
    platform::Announce(sentence::Ended());
    RemoveUnfinishedFile();  // a save the closed window cut short
    platform::CloseGraphics();
    // Opening under the last bound name fails when this run never bound the handle: then a
    // working file left by an earlier run stays. An open recording is closed (written out) first.
    if (Opened(OpenForReading(app.WorkingFile))) {
        Guard(CloseFile(app.WorkingFile));
        Guard(DeleteFile(app.WorkingFile));
    }
    platform::EndProcess(0);
}
