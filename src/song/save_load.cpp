#include "song/save_load.h"

// Saving and loading follow.
void SaveSong() {}
void LoadSong() {}
