// The readouts of the screen as the phases show them: each drawn from the state record, and
// the equalizer and the graph column taking their share of it (the bar count, the cursor).
#pragma once

#include <cstdint>

struct AppState;

// BarCount := the bars of CurrentFrequency, which the equalizer then shows.
void DrawEqualizer(AppState& app);
void ShowFrequency(const AppState& app);
// The column of CurrentFrequency at GraphCursor, which moves on by one.
void PlotToneColumn(AppState& app);
// The graph cleared, then a column for each tone of the working song that it has room for.
void PlotWorkingSong(AppState& app);
// The tones the graph shows since it was last cleared: the cursor's columns so far.
int PlottedTones(const AppState& app);
void ShowPitchStep(const AppState& app);
void ShowDelay(const AppState& app);
void ShowField(const AppState& app, std::uint8_t n);
void DrawKeyboard(const AppState& app);
void HighlightKey(const AppState& app, std::uint8_t code);
