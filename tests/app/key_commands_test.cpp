// The first-code table of the main loop, code by code.
#include "app/key_commands.h"
#include "app/app_state.h"
#include "backends/headless/headless.h"
#include "support/scenario.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

struct Outcome {
    std::uint16_t pitch_step = 1000;
    std::uint16_t delay = 100;
    bool recording = false;
    bool playing = false;
    bool status_dirty = false;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome Press(std::uint8_t code, bool recording, bool playing) {
    AppState app;
    app.PitchStep = 1000;
    app.PlaybackDelay = 100;
    app.Recording = recording;
    app.Playing = playing;
    Dispatch(FirstCodeCommands(), app, code);
    return {app.PitchStep, app.PlaybackDelay, app.Recording, app.Playing, app.StatusDirty};
}

TEST(KeyCommandsTest, FirstCodesDoExactlyWhatTheirEntrySays) {
    headless::Reset();
    for (int code = 0; code < 256; ++code) {
        for (const bool recording : {false, true}) {
            for (const bool playing : {false, true}) {
                if (recording && playing) continue;  // never both
                Outcome expected{1000, 100, recording, playing, false};
                if (code >= '0' && code <= '9') expected.pitch_step = (code - '0') * 100;
                if (code == '+') expected.pitch_step = 1001;
                if (code == '-') expected.pitch_step = 999;
                if (code == '*') expected.pitch_step = 1500;
                if (code == '/') expected.pitch_step = 500;
                if (code == '[') expected.delay = 90;
                if (code == ']') expected.delay = 110;
                if (code == 13 && !playing) expected = {1000, 100, !recording, playing, true};
                if (code == 32 && !recording) expected = {1000, 100, recording, !playing, true};
                EXPECT_EQ(Press(static_cast<std::uint8_t>(code), recording, playing), expected)
                    << "code " << code << (recording ? " recording" : "")
                    << (playing ? " playing" : "");
            }
        }
    }
}

}  // namespace
}  // namespace test
