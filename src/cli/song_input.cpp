#include "cli/song_input.h"

#include <sysexits.h>

#include <cerrno>

#include "cli/output_file.h"
#include "core/text_file.h"
#include "song/song_format.h"

namespace exporter {

std::optional<song::Song> ReadSongFile(const std::string& path) {
    static TextFileHandle file;  // its read buffer is large
    LimitToSong(file);
    if (path == kStandardStream) {
        static_cast<void>(OpenStandardInput(file));  // a closed handle: nothing to close first
    } else {
        BindFile(file, path);
        const Result<bool> opened = OpenForReading(file);
        if (!opened || !*opened) {
            Say("cannot open " + path + ": " + Reason(errno));
            return std::nullopt;
        }
    }
    song::Song song = song::DecodeSong(file);
    if (file.cut) Say(CutSongLine(path));
    // A song that fails part-way through its reading is as unreadable as one that cannot be
    // opened.
    Status read = ReadStatus(file);
    if (Status closed = CloseFile(file); read && !closed) read = closed;
    if (!read) {
        Say("cannot read " + path + ": " + Reason(read.failure().error_number));
        return std::nullopt;
    }
    return song;
}

}  // namespace exporter
