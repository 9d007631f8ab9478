#include "cli/song_input.h"

#include <sysexits.h>

#include <cerrno>
#include <cstdlib>

#include "core/fatal.h"
#include "core/text_file.h"
#include "cli/output_file.h"
#include "song/song_format.h"

namespace exporter {
namespace {

const std::string* song_path = nullptr;  // for the read failure's message

// A song that fails part-way through its reading is as unreadable as one that cannot be opened.
[[noreturn]] void SongUnreadable(int error_number, std::string_view) {
    Say("cannot read " + *song_path + ": " + Reason(error_number));
    std::exit(EX_NOINPUT);
}

}  // namespace

std::optional<song::Song> ReadSongFile(const std::string& path) {
    static TextFileHandle file;  // its read buffer is large
    LimitToSong(file);
    song_path = &path;
    SetGuardedFailureHandler(SongUnreadable);
    if (path == kStandardStream) {
        OpenStandardInput(file);
    } else {
        BindFile(file, path);
        if (!OpenForReading(file)) {
            Say("cannot open " + path + ": " + Reason(errno));
            return std::nullopt;
        }
    }
    song::Song song = song::DecodeSong(file);
    if (file.cut) Say(CutSongLine(path));
    CloseFile(file);
    return song;
}

}  // namespace exporter
