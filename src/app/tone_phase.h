// The phases that take a MIDI keyboard's messages, sound a letter or a held MIDI key, and
// rebuild the tone table after a change of the pitch step.
#pragma once

struct AppState;

void MidiPhase(AppState& app);
void TonePhase(AppState& app);
void PitchPhase(AppState& app);
