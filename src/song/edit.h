// A song being edited: the song, a cursor and a selection, and the edits on them. Each edit is
// a value: the function that makes it looks at the song and gives the change it would make, or
// why it is refused, and changes nothing; Apply and Revert carry a change out and take it
// back, so that a history of changes is undo and redo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/result.h"
#include "core/text.h"
#include "song/song.h"
#include "song/song_format.h"

namespace song {

// Steps first to end - 1.
struct StepRange {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - first; }
    bool empty() const { return end <= first; }
    friend bool operator==(const StepRange&, const StepRange&) = default;
};

struct EditedSong {
    Song song;
    // The step the keys act on; song.tones.size() is past the last, where a tone appends.
    std::size_t cursor = 0;
    // Where a selection began, as text editors have it; none without one.
    std::optional<std::size_t> anchor;

    // The steps between the anchor and the cursor, the later of the two left out: moving the
    // cursor from step 2 to step 4 with Shift selects steps 2 and 3.
    StepRange Selection() const;
    friend bool operator==(const EditedSong&, const EditedSong&) = default;
};

// A text an edit changes: which, and its words before and after.
struct TextChange {
    std::size_t index = 0;
    Text before;
    Text after;
    friend bool operator==(const TextChange&, const TextChange&) = default;
};

// What an edit changes: the steps from `at` it replaces, by what, the delay before and after,
// the texts it changes, and where the cursor and the selection were and go. Only what changes is
// kept, so that a history of ten thousand tones is small.
struct Change {
    std::size_t at = 0;
    std::vector<std::uint16_t> removed;
    std::vector<std::uint16_t> inserted;
    std::uint16_t delay_before = 0;
    std::uint16_t delay_after = 0;
    std::vector<TextChange> texts;
    std::size_t cursor_before = 0;
    std::size_t cursor_after = 0;
    std::optional<std::size_t> anchor_before;
    std::optional<std::size_t> anchor_after;

    // What the change keeps, for the history's bound.
    std::size_t Bytes() const;
};

// The change that takes `before` to `after` as a whole: every step, the delay and the texts,
// the cursor then on the first step (a load).
Change Replacement(const EditedSong& before, const Song& after);

void Apply(EditedSong& edited, const Change& change);
void Revert(EditedSong& edited, const Change& change);

// The edits. Each is refused (a Failure whose message says why) where the song would pass the
// steps a load takes (kLoadToneLimit) or where it has nothing to act on.
// The step at the cursor set to `hz`, the cursor on the next; past the last step it appends.
Result<Change> SetTone(const EditedSong& edited, std::uint16_t hz);
// The same with a rest: a tone above hearing that lets no tone before it sound on.
Result<Change> SetRest(const EditedSong& edited);
// A copy of the step at the cursor inserted before it (Ins).
Result<Change> InsertCopy(const EditedSong& edited);
// The selection, or the step at the cursor (Del) or before it (Backspace), deleted.
Result<Change> DeleteAtCursor(const EditedSong& edited);
Result<Change> DeleteBeforeCursor(const EditedSong& edited);
// The selected steps, for a paste.
std::vector<std::uint16_t> Copied(const EditedSong& edited);
// The selection deleted, as Cut after Copied.
Result<Change> CutSelection(const EditedSong& edited);
// `steps` in place of the selection, or inserted at the cursor; the cursor after them.
Result<Change> Paste(const EditedSong& edited, const std::vector<std::uint16_t>& steps);
// The selection, or the whole song, `semitones` up (or down): each tone the one that sounds
// nearest its pitch moved so far. Rests and tones of 18 Hz or less stay; a tone that would
// leave 19 to 65535 Hz refuses the whole.
Result<Change> Transpose(const EditedSong& edited, int semitones);
Result<Change> SetDelay(const EditedSong& edited, std::uint16_t delay_ms);
// Text `index` (0 the artist ... 5 the notes).
Result<Change> SetText(const EditedSong& edited, std::size_t index, const Text& text);
// The cursor moved, with or without the selection: no change of the song, and none to undo.
void MoveCursor(EditedSong& edited, std::size_t to, bool selecting);

// The changes made, to be taken back and made again: every edit, the oldest dropped first once
// they keep more than kMostBytes.
class History {
public:
    static constexpr std::size_t kMostBytes = 64u << 20;

    // A change just applied: what undo takes back next; what redo had is gone.
    void Record(Change change);
    // The last change taken back or made again, as Revert or Apply carried it out; none where
    // there is none.
    std::optional<Change> Undo(EditedSong& edited);
    std::optional<Change> Redo(EditedSong& edited);
    std::size_t UndoCount() const { return done_.size(); }
    std::size_t RedoCount() const { return undone_.size(); }
    std::size_t Bytes() const { return bytes_; }

private:
    std::deque<Change> done_;
    std::vector<Change> undone_;
    std::size_t bytes_ = 0;  // of done_ and undone_
};

}  // namespace song
