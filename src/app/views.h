// The readouts of the screen as the phases show them: each drawn from the state record, and
// the equalizer and the graph column taking their share of it (the bar count, the cursor).
#pragma once

#include <cstdint>

// BarCount := the bars of CurrentFrequency, which the equalizer then shows.
void DrawEqualizer();
void ShowFrequency();
// The column of CurrentFrequency at GraphCursor, which moves on by one.
void PlotToneColumn();
// The tones the graph shows since it was last cleared: the cursor's columns so far.
int PlottedTones();
void ShowPitchStep();
void ShowDelay();
void ShowField(std::uint8_t n);
void DrawKeyboard();
void HighlightKey(std::uint8_t code);
