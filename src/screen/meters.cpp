#include "screen/meters.h"

#include <string>

#include "app/app_state.h"

Text FormatNumber(std::uint16_t value) { return Text(std::to_string(value)); }

void ApplyDelayKey(std::uint8_t code) {
    const int change = code == '[' ? -10 : 10;
    app.PlaybackDelay = static_cast<std::uint16_t>(app.PlaybackDelay + change);
    ShowDelay();
}

// The drawing follows.
void DrawEqualizer() {}
void ShowFrequency() {}
void PlotToneColumn() {}
void ShowPitchStep() {}
void ShowDelay() {}
