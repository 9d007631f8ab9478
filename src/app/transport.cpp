#include "app/transport.h"

#include "app/app_state.h"

void ToggleRecording() {
    app.Recording = !app.Recording;
    app.StatusDirty = true;
}

void TogglePlaying() {
    app.Playing = !app.Playing;
    app.StatusDirty = true;
}

// The recording and the playback follow.
void StatusPhase() {}
void PlaybackPhase() {}
void RecordTone() {}
