// Saving the working file as a song file and loading a song file into it.
#pragma once

void SaveSong();
void LoadSong();
