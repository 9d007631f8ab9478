// F2 saves the working file as the song file, F3 loads a song file into it: the program's
// adapters of the song codec, on the state record's two files.
#pragma once

struct AppState;

void SaveSong(AppState& app);
void LoadSong(AppState& app);
