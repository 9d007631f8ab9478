// The equalizer, the tone graph and the numeric readouts.
#pragma once

#include <cstdint>

#include "app/text.h"

Text FormatNumber(std::uint16_t value);
void DrawEqualizer();
void ShowFrequency();
void PlotToneColumn();
void ShowPitchStep();
void ShowDelay();
// The delay keys "[" and "]".
void ApplyDelayKey(std::uint8_t code);
