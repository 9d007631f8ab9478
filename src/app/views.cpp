#include "app/views.h"

#include "app/app_state.h"
#include "screen/fields.h"
#include "screen/frame.h"
#include "screen/keyboard.h"
#include "screen/meters.h"

void DrawEqualizer(AppState& app) {
    app.BarCount = screen::BarsOf(app.CurrentFrequency);
    screen::DrawEqualizer(app.BarCount);
}

void ShowFrequency(const AppState& app) { screen::ShowFrequency(app.CurrentFrequency); }

void PlotToneColumn(AppState& app) {
    screen::PlotToneColumn(app.GraphCursor, app.CurrentFrequency, app.BarCount);
    ++app.GraphCursor;
}

void PlotWorkingSong(AppState& app) {
    screen::DrawGraphFrame();
    app.GraphCursor = screen::kGraphFirstX;
    const auto& tones = app.WorkingSong.tones;
    for (std::size_t k = 0; k < tones.size() && app.GraphCursor < screen::kGraphEndX; ++k) {
        app.CurrentFrequency = tones[k];
        app.BarCount = screen::BarsOf(app.CurrentFrequency);
        PlotToneColumn(app);
    }
}

int PlottedTones(const AppState& app) { return app.GraphCursor - screen::kGraphFirstX; }

void ShowPitchStep(const AppState& app) { screen::ShowPitchStep(app.PitchStep); }
void ShowDelay(const AppState& app) { screen::ShowDelay(app.PlaybackDelay); }

void ShowField(const AppState& app, std::uint8_t n) {
    if (n >= 1 && n <= kInfoFieldCount) screen::ShowField(n, app.InfoField(n));
}

void DrawKeyboard(const AppState& app) { screen::DrawKeyboard(app.ToneTable); }
void HighlightKey(const AppState& app, std::uint8_t code) {
    screen::HighlightKey(code, app.ToneTable);
}
