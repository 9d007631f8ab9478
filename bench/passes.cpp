#include "passes.h"

#include "app/app_state.h"
#include "app/main_loop.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace bench {
namespace {

AppState app;

}  // namespace

// Start-up without its banner and waits.
void SetUpStartScreen() {
    app = AppState{};
    app.WorkingFileName = Text("vrandolk.tmp");
    app.InfoField(1) = Text("output");
    if (platform::OpenGraphics() != 0) return;
    DrawStartScreen(app);
    LetterPass('1');
    IdlePass();
}

void LetterPass(char ch) {
    PressLetter(ch);
    RunPass(app);
}

void PollAfterPass() { platform::KeyWaiting(); }

void IdlePass() {
    BeforeIdlePass();
    RunPass(app);
}

}  // namespace bench
