#include "app/views.h"

#include "app/app_state.h"
#include "screen/fields.h"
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
