#include "app/tone_phase.h"

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/transport.h"
#include "app/views.h"
#include "platform/announce.h"
#include "platform/speaker.h"
#include "screen/indicators.h"

namespace {

constexpr std::uint16_t kToneShownMs = 100;

}  // namespace

void TonePhase(AppState& app) {
    const auto hz = tones::ToneOfKey(app.ToneTable, app.CurrentKey);
    if (!hz) {
        platform::StopTone();
        return;
    }
    HighlightKey(app, app.CurrentKey);
    app.CurrentFrequency = *hz;
    platform::StartTone(app.CurrentFrequency);
    DrawEqualizer(app);
    screen::LightIndicator(screen::ToneIndicator);
    platform::WaitMs(kToneShownMs);  // the tone sounds on after this, until a pass without a letter
    ShowFrequency(app);
    platform::Announce(sentence::Frequency(app.CurrentFrequency),
                       platform::AnnounceKind::ToneReadout);
    screen::DimIndicator(screen::ToneIndicator);
    DrawKeyboard(app);
    if (app.WorkingFileOpen) RecordTone(app);
}

void PitchPhase(AppState& app) {
    if (app.ShownPitchStep == app.PitchStep) return;
    ShowPitchStep(app);
    platform::Announce(sentence::PitchStep(app.PitchStep));
    app.ShownPitchStep = app.PitchStep;
    app.ToneTable = tones::BuildToneTable(app.PitchStep);
    DrawKeyboard(app);
}
