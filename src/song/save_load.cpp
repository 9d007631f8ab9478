#include "song/save_load.h"

#include "core/app_state.h"
#include "core/fatal.h"
#include "screen/frame.h"
#include "screen/meters.h"
#include "song/fields.h"
#include "song/song_format.h"

namespace {

static_assert(kGraphEndX - kGraphFirstX == kLoadToneLimit, "a column for every tone loaded");

Text SongFileName() {
    Text name = InfoField(1);
    for (const char ch : std::string_view(".raw")) name.Append(ch);
    return name;
}

}  // namespace

// An earlier song file of the same name is replaced only by a complete copy: a save that fails
// leaves it as it was.
void SaveSong() {
    if (app.Recording || app.Playing) return;
    BindFile(app.SongFile, SongFileName());
    BindFile(app.WorkingFile, app.WorkingFileName);
    if (!OpenForReading(app.WorkingFile)) AbortOnDiskError();
    if (!CreateReplacement(app.SongFile)) AbortOnDiskError();
    while (!AtSongEnd(app.WorkingFile)) {
        ReadSongLine(app.WorkingFile);
        WriteSongLine(app.SongFile, app.LineBuffer);
    }
    CloseFile(app.WorkingFile);
    CloseFile(app.SongFile);
}

void LoadSong() {
    if (app.Recording || app.Playing) return;
    BindFile(app.SongFile, SongFileName());
    BindFile(app.WorkingFile, app.WorkingFileName);
    if (!OpenForReading(app.SongFile)) return;
    if (!CreateFile(app.WorkingFile)) {
        CloseFile(app.SongFile);
        return;
    }
    DrawGraphFrame();
    app.GraphCursor = kGraphFirstX;
    // The graph has room for 556 tones; the lines of a longer song after them are not read.
    ReadSongToLoad(app.SongFile, [](bool tone) {
        WriteSongLine(app.WorkingFile, app.LineBuffer);
        if (!tone) return;
        app.BarCount = BarsOf(app.CurrentFrequency);
        PlotToneColumn();
    });
    ShowDelay();
    CloseFile(app.SongFile);
    CloseFile(app.WorkingFile);
    for (std::uint8_t n = 1; n <= kInfoFieldCount; ++n) ShowField(n);
}
