#include "app/app_state.h"

namespace {

// Fields 2 to 7 are the song's texts.
constexpr int kFirstSongText = 2;

}  // namespace

song::Song SongOfFields(const AppState& app) {
    song::Song song;
    for (std::size_t i = 0; i < song.info.size(); ++i) {
        song.info[i] = app.InfoField(kFirstSongText + static_cast<int>(i));
    }
    song.delay_ms = app.PlaybackDelay;
    return song;
}

void TakeSongHeader(AppState& app, const song::Song& song) {
    for (std::size_t i = 0; i < song.info.size(); ++i) {
        app.InfoField(kFirstSongText + static_cast<int>(i)) = song.info[i];
    }
    app.PlaybackDelay = song.delay_ms;
}
