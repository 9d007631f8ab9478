#include "app/views.h"

#include "app/app_state.h"
#include "screen/fields.h"
#include "screen/keyboard.h"
#include "screen/meters.h"

void DrawEqualizer() {
    app.BarCount = screen::BarsOf(app.CurrentFrequency);
    screen::DrawEqualizer(app.BarCount);
}

void ShowFrequency() { screen::ShowFrequency(app.CurrentFrequency); }

void PlotToneColumn() {
    screen::PlotToneColumn(app.GraphCursor, app.CurrentFrequency, app.BarCount);
    ++app.GraphCursor;
}

int PlottedTones() { return app.GraphCursor - screen::kGraphFirstX; }

void ShowPitchStep() { screen::ShowPitchStep(app.PitchStep); }
void ShowDelay() { screen::ShowDelay(app.PlaybackDelay); }

void ShowField(std::uint8_t n) {
    if (n >= 1 && n <= kInfoFieldCount) screen::ShowField(n, InfoField(n));
}

void DrawKeyboard() { screen::DrawKeyboard(app.ToneTable); }
void HighlightKey(std::uint8_t code) { screen::HighlightKey(code, app.ToneTable); }
