#include "app/transport.h"

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/fatal.h"
#include "app/views.h"
#include "app/working_file.h"
#include "platform/announce.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "screen/frame.h"
#include "screen/indicators.h"
#include "screen/meters.h"
#include "song/song_format.h"

namespace {

using screen::DimIndicator;
using screen::LightIndicator;

void StartRecording(AppState& app) {
    LightIndicator(screen::RecordIndicator);
    RememberWorkingFile(app, CurrentWorkingFile(app));
    BindFile(app.WorkingFile, app.WorkingFileName);
    SayOnDiskError(sentence::RecordingFails(app.WorkingFileName));
    if (!Opened(CreateFile(app.WorkingFile))) AbortOnDiskError();
    SayOnDiskError("");
    app.WorkingSong = SongOfFields(app);
    for (const Text& line : song::SongHeader(app.WorkingSong)) {
        Guard(WriteLine(app.WorkingFile, line));
    }
    KnowWorkingFile(app, song::EncodeSong(app.WorkingSong));
    app.WorkingFileOpen = true;
    app.GraphCursor = screen::kGraphFirstX;
    screen::DrawGraphFrame();
    platform::Announce(sentence::RecordingStarts());
}

void EndRecording(AppState& app) {
    Guard(CloseFile(app.WorkingFile));
    app.WorkingFileOpen = false;
    platform::Announce(sentence::RecordingEnds(PlottedTones(app)));
}

}  // namespace

void ToggleRecording(AppState& app) {
    app.Recording = !app.Recording;
    app.StatusDirty = true;
}

// Off here only while no working file has been found: a playback that runs reads its own Space.
void TogglePlaying(AppState& app) {
    app.Playing = !app.Playing;
    app.StatusDirty = true;
    platform::Announce(app.Playing ? sentence::PlaybackStarts()
                                   : sentence::PlaybackEnds(sentence::PlaybackEnd::Stopped));
}

void StatusPhase(AppState& app) {
    if (!app.StatusDirty) return;
    DimIndicator(screen::PlayIndicator);
    DimIndicator(screen::RecordIndicator);
    DimIndicator(screen::StopIndicator);
    DimIndicator(screen::EditIndicator);
    if (app.Playing) {
        LightIndicator(screen::PlayIndicator);  // the playback follows in this pass
    } else if (app.Recording) {
        StartRecording(app);
    } else {
        LightIndicator(screen::StopIndicator);
        if (app.WorkingFileOpen) EndRecording(app);
    }
    app.StatusDirty = false;
}

void RecordTone(AppState& app) {
    if (app.GraphCursor == screen::kGraphEndX) {
        // The graph is full: this tone ends the recording and is not written. The indicators
        // are set here, so the status is not marked dirty.
        app.Recording = false;
        DimIndicator(screen::RecordIndicator);
        LightIndicator(screen::StopIndicator);
        EndRecording(app);
        return;
    }
    PlotToneColumn(app);
    const Text line = song::ToneLine(app.CurrentFrequency);
    Guard(WriteLine(app.WorkingFile, line));
    app.WorkingSong.tones.push_back(app.CurrentFrequency);
    app.WorkingFileBytes->append(line.view()).append(kLineEnd);
}

// Plays the whole working file inside this pass, one tone per PlaybackDelay. No StopTone at the
// end: the last tone sounds until the next pass without a letter.
void PlaybackPhase(AppState& app) {
    if (!app.Playing) return;
    BindFile(app.WorkingFile, app.WorkingFileName);
    // No working file yet: every pass tries again.
    if (!Opened(OpenForReading(app.WorkingFile))) return;
    song::SkipSongHeader(app.WorkingFile);  // the delay in the header is not used
    Guard(ReadStatus(app.WorkingFile));
    app.CurrentKey = 0;  // drops the Space that started the playback
    for (;;) {
        if (platform::KeyWaiting()) app.CurrentKey = platform::ReadKeyCode();  // one code a step
        app.CurrentFrequency = song::ReadTone(app.WorkingFile);
        Guard(ReadStatus(app.WorkingFile));
        DrawEqualizer(app);
        platform::StartTone(app.CurrentFrequency);
        platform::WaitMs(app.PlaybackDelay);
        ShowFrequency(app);
        if (app.CurrentKey == platform::kSpace) break;
        const bool at_end = song::AtSongEnd(app.WorkingFile);
        Guard(ReadStatus(app.WorkingFile));
        if (at_end) break;
    }
    app.Playing = false;
    DimIndicator(screen::PlayIndicator);
    LightIndicator(screen::StopIndicator);
    Guard(CloseFile(app.WorkingFile));
    platform::Announce(sentence::PlaybackEnds(app.CurrentKey == platform::kSpace
                                                  ? sentence::PlaybackEnd::Stopped
                                                  : sentence::PlaybackEnd::Finished));
}
