// The pitch step, the tone table derived from it, and the phases that sound and rebuild them.
#pragma once

#include <cstdint>

// The pitch keys: digits, "+", "-", "*" and "/".
void ApplyPitchKey(std::uint8_t code);
void TonePhase();
void PitchPhase();
void RebuildToneTable();
