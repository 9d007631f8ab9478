// F2 saves the working file as the song file, F3 loads a song file into it: the program's
// adapters of the song codec, on the state record's two files.
#pragma once

struct AppState;

void SaveSong(AppState& app);
// On the main screen the graph, the delay and the fields show what was loaded; elsewhere (the
// editor) nothing is drawn.
void LoadSong(AppState& app, bool on_main_screen = true);
