// Sequences of edits of any bytes: each byte an edit of the editor (a tone, a rest, a delete, a
// copy and paste, a transposition, the delay, a text, a movement with or without Shift, undo,
// redo). After each the song holds at most 556 steps, its working file reads back as it, and
// once every edit is undone it is the song it began as.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "song/edit.h"
#include "song/song_format.h"

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "edit fuzzer: %s\n", what);
        __builtin_trap();
    }
}

void Record(song::EditedSong& edited, song::History& history, Result<song::Change> change) {
    if (!change) return;
    song::Apply(edited, *change);
    history.Record(std::move(*change));
}

// One edit from a byte and the next: its kind in the low bits, its value in the rest.
void Edit(song::EditedSong& edited, song::History& history, std::vector<std::uint16_t>& clip,
          std::uint8_t kind, std::uint8_t value) {
    switch (kind % 12) {
        case 0:
            return Record(edited, history,
                          song::SetTone(edited, static_cast<std::uint16_t>(value * 257u)));
        case 1:
            return Record(edited, history, song::SetRest(edited));
        case 2:
            return Record(edited, history, song::InsertCopy(edited));
        case 3:
            return Record(edited, history, song::DeleteAtCursor(edited));
        case 4:
            return Record(edited, history, song::DeleteBeforeCursor(edited));
        case 5:
            clip = song::Copied(edited);
            return;
        case 6:
            return Record(edited, history, song::Paste(edited, clip));
        case 7:
            return Record(edited, history, song::Transpose(edited, value % 49 - 24));
        case 8:
            return Record(edited, history, song::SetDelay(edited, value * 257u));
        case 9:
            return Record(
                edited, history,
                song::SetText(edited, value % song::kInfoTexts,
                              Text(std::string(value % 16, static_cast<char>('a' + value % 26)))));
        case 10:
            return song::MoveCursor(edited, value * 3u % 600, (value & 1) != 0);
        default:
            if ((value & 1) != 0) {
                history.Redo(edited);
            } else {
                history.Undo(edited);
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    song::EditedSong edited;
    edited.song.tones = {440, 18, song::kRestHz, 1000};
    const song::Song start = edited.song;
    song::History history;
    std::vector<std::uint16_t> clip;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        Edit(edited, history, clip, data[i], data[i + 1]);
        Check(edited.song.tones.size() <= song::kLoadToneLimit, "more than 556 steps");
        Check(edited.cursor <= edited.song.tones.size(), "the cursor past the row after the last");
        const song::Song read = song::DecodeSong(song::EncodeSong(edited.song));
        Check(read.tones == edited.song.tones, "the working file does not read back its tones");
        Check(read.delay_ms == edited.song.delay_ms, "nor its delay");
    }
    while (history.Undo(edited)) {
    }
    Check(edited.song == start, "undone to the start, the song is not the one it began as");
    return 0;
}
