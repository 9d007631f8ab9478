// The phases that sound a letter and rebuild the tone table after a change of the pitch step.
#pragma once

struct AppState;

void TonePhase(AppState& app);
void PitchPhase(AppState& app);
