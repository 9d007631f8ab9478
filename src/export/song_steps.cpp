#include "export/song_steps.h"

#include <string>

#include "core/app_state.h"
#include "song/song_format.h"

namespace exporter {
namespace {

// The working copy of the load: every line it read, as the load writes it.
std::string& Copy() {
    static std::string copy;
    return copy;
}

void KeepLine(bool) {
    Copy().append(app.LineBuffer.view());
    Copy().append("\r\n");
}

}  // namespace

bool ReadSongSteps(const Text& song_name, SongSteps& steps) {
    app = AppState{};
    app.PlaybackDelay = 100;  // as start-up leaves it, for a song without a delay line
    BindFile(app.SongFile, song_name);
    if (!OpenForReading(app.SongFile)) return false;
    Copy().clear();
    ReadSongToLoad(app.SongFile, KeepLine);
    CloseFile(app.SongFile);

    steps.delay_ms = app.PlaybackDelay;
    steps.tones.clear();
    OpenBytes(app.WorkingFile, Copy());
    SkipSongHeader(app.WorkingFile);
    do {
        steps.tones.push_back(ReadTone(app.WorkingFile));
    } while (!AtSongEnd(app.WorkingFile));
    CloseFile(app.WorkingFile);
    return true;
}

}  // namespace exporter
