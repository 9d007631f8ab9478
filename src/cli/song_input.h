// A song file read by a command, as a load and a playback at once read it: a file, or "-",
// standard input. One that cannot be read, at its opening or part-way, ends the command with
// exit code 66 (EX_NOINPUT) and a message.
#pragma once

#include <optional>
#include <string>

#include "song/song.h"

namespace exporter {

// None, after the message, where the song cannot be opened; a read that fails later ends the
// process.
std::optional<song::Song> ReadSongFile(const std::string& path);

}  // namespace exporter
