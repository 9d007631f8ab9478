#include "app/main_loop.h"

#include <string>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/fatal.h"
#include "app/key_commands.h"
#include "app/tone_phase.h"
#include "app/transport.h"
#include "app/views.h"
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

void StartUp(AppState& app) {
    app = AppState{};
    app.WorkingFileName = Text("vrandolk.tmp");
    app.InfoField(1) = Text("output");
    WriteConsole("Vrandolk v1.0          (c) 2002 The Vrandolk developers");
    platform::WaitMs(300);
    WriteConsole(std::string(1, kBannerSquare) + " Nahravam ...");
    platform::WaitMs(500);
    if (platform::OpenGraphics() != 0) {
        WriteConsole("Nelze zavest VGA rezim 640x480x16", true);
        platform::Announce(sentence::NoScreen());
        platform::EndProcess(1);
    }
    DrawStartScreen(app);
}

}  // namespace

void DrawStartScreen(AppState& app) {
    platform::SetShutdownRoutine([](void* state) { ShutDown(*static_cast<AppState*>(state)); },
                                 &app);
    screen::DrawScreenFrame();
    app.PitchStep = 1;
    app.ShownPitchStep = 0;
    app.StatusDirty = true;
    app.PlaybackDelay = song::kDefaultDelayMs;
    DrawKeyboard(app);
    screen::DimIndicator(screen::ToneIndicator);
    screen::DrawShadowText(488, 82, FormatNumber(app.PlaybackDelay), platform::White);
    for (std::uint8_t n = 1; n <= kInfoFieldCount; ++n) ShowField(app, n);
}

void DrawMainScreen(AppState& app) {
    screen::DrawScreenFrame();
    DrawKeyboard(app);
    screen::DimIndicator(screen::ToneIndicator);
    ShowPitchStep(app);
    ShowDelay(app);
    for (std::uint8_t n = 1; n <= kInfoFieldCount; ++n) ShowField(app, n);
    PlotWorkingSong(app);
    app.StatusDirty = true;  // the indicators, at the end of the pass
}

void RunProgram(AppState& app) {
    StartUp(app);
    for (;;) RunPass(app);
}

void RunPass(AppState& app) {
    KeyPhase(app);
    MidiPhase(app);
    TonePhase(app);
    PitchPhase(app);
    StatusPhase(app);
    PlaybackPhase(app);
    ExitPhase(app);
}

void KeyPhase(AppState& app) {
    app.CurrentKey = 0;
    if (!platform::KeyWaiting()) return;
    app.CurrentKey = platform::ReadKeyCode();
    if (app.CurrentKey != 0) {
        Dispatch(FirstCodeCommands(), app, app.CurrentKey);
        return;
    }
    // An extended key: its second code follows at once.
    app.CurrentKey = platform::ReadKeyCode();
    Dispatch(SecondCodeCommands(), app, app.CurrentKey);
}

void ExitPhase(AppState& app) {
    if (app.CurrentKey == platform::kEsc) ShutDown(app);
}

void ShutDown(AppState& app) {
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
