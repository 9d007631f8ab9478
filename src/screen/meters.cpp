#include "screen/meters.h"

#include <cmath>
#include <string>

#include "core/app_state.h"
#include "platform/graphics.h"
#include "screen/frame.h"

namespace {

constexpr int kDelayStepMs = 10;
constexpr std::uint16_t kHzPerBar = 400;
constexpr std::uint16_t kHzPerGraphPixel = 1265;
constexpr int kGraphZeroY = 185;

// The colour of equalizer bar i, and of a graph column of that many bars.
std::uint8_t BandColour(std::uint16_t bars) {
    if (bars <= 33) return LightGreen;
    if (bars <= 66) return Green;
    if (bars <= 99) return Yellow;
    if (bars <= 132) return LightRed;
    return Red;
}

// The top of bar i: 95 - 7.9 ln i, rounded; no top lies near a tie.
int BarTop(int i) { return static_cast<int>(std::lround(95.0 - 7.9 * std::log(i))); }

}  // namespace

std::uint16_t BarsOf(std::uint16_t hz) {
    const int q = hz / kHzPerBar;
    const int r = hz % kHzPerBar;
    const bool up = r > kHzPerBar / 2 || (r == kHzPerBar / 2 && q % 2 == 1);  // a tie goes to even
    return static_cast<std::uint16_t>(q + (up ? 1 : 0));
}

void DrawEqualizer() {
    app.BarCount = BarsOf(app.CurrentFrequency);
    for (int i = 2; i <= app.BarCount; i += 2) {  // only the even bars are drawn
        SetDrawColor(BandColour(static_cast<std::uint16_t>(i)));
        DrawLine(227 + i, 95, 227 + i, BarTop(i));
    }
}

void ShowFrequency() {
    SetFillStyle(SolidFill, DarkGray);
    FillBar(227, 55, 398, 98);
    SetDrawColor(Black);
    DrawText(255, 60, FormatNumber(app.CurrentFrequency).view());  // centred, as left set
}

void PlotToneColumn() {
    SetDrawColor(BandColour(app.BarCount));
    const int h = (app.CurrentFrequency + kHzPerGraphPixel / 2) / kHzPerGraphPixel;
    DrawLine(app.GraphCursor, kGraphZeroY - h, app.GraphCursor, kGraphZeroY + h);
    ++app.GraphCursor;
}

void ShowPitchStep() {
    SetFillStyle(SolidFill, LightGray);
    FillBar(327, 24, 398, 35);
    const Text text = FormatNumber(app.PitchStep);
    // Right-aligned: the last column of the number is 395.
    DrawShadowText(396 - 4 * static_cast<int>(text.size()), 29, text, Brown);
}

void ShowDelay() {
    SetFillStyle(SolidFill, LightGray);
    FillBar(457, 76, 519, 88);
    DrawShadowText(488, 82, FormatNumber(app.PlaybackDelay), White);
}

void ApplyDelayKey(std::uint8_t code) {
    const int change = code == '[' ? -kDelayStepMs : kDelayStepMs;
    app.PlaybackDelay = static_cast<std::uint16_t>(app.PlaybackDelay + change);
    ShowDelay();
}
