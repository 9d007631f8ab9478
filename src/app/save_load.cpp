#include "app/save_load.h"

#include <string>

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/fatal.h"
#include "app/views.h"
#include "app/working_file.h"
#include "platform/announce.h"
#include "screen/frame.h"
#include "screen/meters.h"
#include "song/song_format.h"

namespace {

static_assert(screen::kGraphEndX - screen::kGraphFirstX == song::kLoadToneLimit,
              "a column for every tone loaded");

}  // namespace

// An earlier song file of the same name is replaced only by a complete copy: a save that fails
// leaves it as it was.
void SaveSong(AppState& app) {
    if (app.Recording || app.Playing) return;
    const Text song_file = song::SongFileName(app.InfoField(1));
    BindFile(app.SongFile, song_file);
    BindFile(app.WorkingFile, app.WorkingFileName);
    SayOnDiskError(sentence::SaveFails(song_file, sentence::SaveFailure::NoWorkingFile));
    if (!Opened(OpenForReading(app.WorkingFile))) AbortOnDiskError();
    // The copy, and its rename over the song when it closes.
    SayOnDiskError(sentence::SaveFails(song_file, sentence::SaveFailure::SongUnwritable));
    if (!Opened(CreateReplacement(app.SongFile))) AbortOnDiskError();
    RemoveOnFailure(app.SongFile.replacement.copy_path);
    while (!song::AtSongEnd(app.WorkingFile)) {
        app.LineBuffer = song::ReadSongLine(app.WorkingFile);
        Guard(ReadStatus(app.WorkingFile));
        Guard(WriteLine(app.SongFile, app.LineBuffer));
    }
    Guard(ReadStatus(app.WorkingFile));
    Guard(CloseFile(app.WorkingFile));
    Guard(CloseFile(app.SongFile));
    RemoveOnFailure({});
    SayOnDiskError("");
    platform::Announce(sentence::Saved(song_file));
}

// Each line goes to the working file as it is read; the graph has room for 556 tones, and the
// lines of a longer song after them are not read.
void LoadSong(AppState& app, bool on_main_screen) {
    if (app.Recording || app.Playing) return;
    const Text song_file = song::SongFileName(app.InfoField(1));
    BindFile(app.SongFile, song_file);
    BindFile(app.WorkingFile, app.WorkingFileName);
    LimitToSong(app.SongFile);
    if (!Opened(OpenForReading(app.SongFile))) {
        platform::Announce(sentence::LoadFails(song_file, sentence::LoadFailure::SongUnreadable));
        return;
    }
    std::optional<std::string> before = CurrentWorkingFile(app);
    if (!Opened(CreateFile(app.WorkingFile))) {
        Guard(CloseFile(app.SongFile));
        platform::Announce(
            sentence::LoadFails(song_file, sentence::LoadFailure::WorkingFileUnwritable));
        return;
    }
    RememberWorkingFile(app, std::move(before));
    if (on_main_screen) screen::DrawGraphFrame();
    app.GraphCursor = screen::kGraphFirstX;
    song::Song loaded = SongOfFields(app);
    std::string kept;  // the working file's lines, which its song is read from as playback does
    song::ReadSongToLoad(
        app.SongFile, loaded,
        [&app, &kept, on_main_screen](const Text& line, std::optional<std::uint16_t> tone) {
            Guard(ReadStatus(app.SongFile));  // a line cut short by a failure
            app.LineBuffer = line;
            Guard(WriteLine(app.WorkingFile, app.LineBuffer));
            kept.append(line.view()).append(kLineEnd);
            if (!tone) return;
            app.CurrentFrequency = *tone;
            app.BarCount = screen::BarsOf(app.CurrentFrequency);
            if (on_main_screen) {
                PlotToneColumn(app);
            } else {
                ++app.GraphCursor;
            }
        });
    Guard(ReadStatus(app.SongFile));
    TakeSongHeader(app, loaded);
    app.WorkingSong = loaded;
    app.WorkingSong.tones = song::DecodeSong(kept).tones;
    KnowWorkingFile(app, std::move(kept));
    if (on_main_screen) ShowDelay(app);
    if (app.SongFile.cut) WriteConsole("vrandolk: " + CutSongLine(song_file.view()), true);
    Guard(CloseFile(app.SongFile));
    Guard(CloseFile(app.WorkingFile));
    for (std::uint8_t n = 1; n <= kInfoFieldCount && on_main_screen; ++n) ShowField(app, n);
    platform::Announce(sentence::Loaded(song_file, PlottedTones(app), loaded));
}
