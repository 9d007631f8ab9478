// Recording and playback: the transport flags, their key entries and phases.
#pragma once

struct AppState;

void ToggleRecording(AppState& app);
void TogglePlaying(AppState& app);
void StatusPhase(AppState& app);
void PlaybackPhase(AppState& app);
// Hands the tone just sounded to a running recording.
void RecordTone(AppState& app);
