// The equalizer, the tone graph and the numeric readouts.
#pragma once

#include <cstdint>

#include "core/text.h"

// The tone graph's 556 columns: x from kGraphFirstX to kGraphEndX - 1.
inline constexpr std::uint16_t kGraphFirstX = 42;
inline constexpr std::uint16_t kGraphEndX = 598;

void DrawEqualizer();
void ShowFrequency();
void PlotToneColumn();
void ShowPitchStep();
void ShowDelay();
// The delay keys "[" and "]".
void ApplyDelayKey(std::uint8_t code);
// Frequency / 400, rounded to the nearest, a tie to the even count.
std::uint16_t BarsOf(std::uint16_t hz);
