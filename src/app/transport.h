// Recording and playback: the transport flags, their key entries and phases.
#pragma once

void ToggleRecording();
void TogglePlaying();
void StatusPhase();
void PlaybackPhase();
// Hands the tone just sounded to a running recording.
void RecordTone();
