// The working file as a whole: read, replaced at once by what an edit made, flushed to the disk
// now and then, and kept as it was before a recording, a load or a visit to the editor, so
// that the main screen's Ctrl+Z can take that back and Ctrl+Y bring it again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "song/song.h"

struct AppState;

// Its bytes; none where there is no working file. Read only where this run has not written it.
std::optional<std::string> CurrentWorkingFile(AppState& app);
// What this run wrote to it last, whole.
void KnowWorkingFile(AppState& app, std::optional<std::string> bytes);
// The song it holds as a playback reads it, its texts and delay as a load sets them; the
// fields' texts and delay, without tones, where there is no working file.
song::Song SongOfWorkingFile(AppState& app, const std::optional<std::string>& bytes);
// Replaced whole by `bytes`, as a save replaces a song but for the flush, which FlushWorkingFile
// does; a working file that cannot be written ends the program as a recording's does.
void ReplaceWorkingFile(AppState& app, std::string_view bytes);
void FlushWorkingFile(AppState& app);

// Before a recording, a load or an editor visit changes it: the working file as it is now.
void RememberWorkingFile(AppState& app, std::optional<std::string> bytes);
// Ctrl+Z and Ctrl+Y on the main screen: the working file as it was before the last change, or
// after the last one taken back; the graph, the texts and the delay show it, as a load does.
void UndoWorkingFile(AppState& app);
void RedoWorkingFile(AppState& app);
