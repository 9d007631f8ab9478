#include "app/transport.h"

#include "app/indicators.h"
#include "core/app_state.h"
#include "core/fatal.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/frame.h"
#include "screen/meters.h"
#include "song/song_format.h"

namespace {

constexpr std::uint8_t kSpace = 32;

void StartRecording() {
    LightIndicator(RecordIndicator);
    BindFile(app.WorkingFile, app.WorkingFileName);
    if (!CreateFile(app.WorkingFile)) AbortOnDiskError();
    WriteSongHeader(app.WorkingFile);
    app.WorkingFileOpen = true;
    app.GraphCursor = kGraphFirstX;
    DrawGraphFrame();
}

void EndRecording() {
    CloseFile(app.WorkingFile);
    app.WorkingFileOpen = false;
}

}  // namespace

void ToggleRecording() {
    app.Recording = !app.Recording;
    app.StatusDirty = true;
}

void TogglePlaying() {
    app.Playing = !app.Playing;
    app.StatusDirty = true;
}

void StatusPhase() {
    if (!app.StatusDirty) return;
    DimIndicator(PlayIndicator);
    DimIndicator(RecordIndicator);
    DimIndicator(StopIndicator);
    DimIndicator(EditIndicator);
    if (app.Playing) {
        LightIndicator(PlayIndicator);  // the playback follows in this pass
    } else if (app.Recording) {
        StartRecording();
    } else {
        LightIndicator(StopIndicator);
        if (app.WorkingFileOpen) EndRecording();
    }
    app.StatusDirty = false;
}

void RecordTone() {
    if (app.GraphCursor == kGraphEndX) {
        // The graph is full: this tone ends the recording and is not written. The indicators
        // are set here, so the status is not marked dirty.
        app.Recording = false;
        DimIndicator(RecordIndicator);
        LightIndicator(StopIndicator);
        EndRecording();
        return;
    }
    PlotToneColumn();
    WriteToneLine(app.WorkingFile, app.CurrentFrequency);
}

// Plays the whole working file inside this pass, one tone per PlaybackDelay. No StopTone at the
// end: the last tone sounds until the next pass without a letter.
void PlaybackPhase() {
    if (!app.Playing) return;
    BindFile(app.WorkingFile, app.WorkingFileName);
    if (!OpenForReading(app.WorkingFile)) return;  // no working file yet: every pass tries again
    SkipSongHeader(app.WorkingFile);               // the delay in the header is not used
    app.CurrentKey = 0;                            // drops the Space that started the playback
    for (;;) {
        if (KeyWaiting()) app.CurrentKey = ReadKeyCode();  // one code per step
        app.CurrentFrequency = ReadTone(app.WorkingFile);
        DrawEqualizer();
        StartTone(app.CurrentFrequency);
        WaitMs(app.PlaybackDelay);
        ShowFrequency();
        if (app.CurrentKey == kSpace || AtSongEnd(app.WorkingFile)) break;
    }
    app.Playing = false;
    DimIndicator(PlayIndicator);
    LightIndicator(StopIndicator);
    CloseFile(app.WorkingFile);
}
