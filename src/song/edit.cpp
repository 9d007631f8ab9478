#include "song/edit.h"

#include <algorithm>
#include <cmath>

#include "platform/hardware.h"
#include "song/pitch.h"

namespace song {
namespace {

// A change of the song's header alone, or of nothing yet: the cursor stays.
Change Unchanged(const EditedSong& edited) {
    Change change;
    change.at = edited.cursor;
    change.delay_before = change.delay_after = edited.song.delay_ms;
    change.cursor_before = change.cursor_after = edited.cursor;
    change.anchor_before = edited.anchor;
    return change;
}

// `removed` steps from `at` replaced by `inserted`, the cursor then at `cursor`, the selection
// gone.
Result<Change> Replacing(const EditedSong& edited, std::size_t at, std::size_t removed,
                         std::vector<std::uint16_t> inserted, std::size_t cursor) {
    const std::vector<std::uint16_t>& tones = edited.song.tones;
    if (tones.size() - removed + inserted.size() > kLoadToneLimit) {
        return Failure{
            0, {}, "a song holds " + std::to_string(kLoadToneLimit) + " steps at most", false};
    }
    Change change = Unchanged(edited);
    change.at = at;
    change.removed.assign(tones.begin() + static_cast<std::ptrdiff_t>(at),
                          tones.begin() + static_cast<std::ptrdiff_t>(at + removed));
    change.inserted = std::move(inserted);
    change.cursor_after = cursor;
    return change;
}

Failure Nothing(std::string what) { return {0, {}, std::move(what), false}; }

}  // namespace

StepRange EditedSong::Selection() const {
    if (!anchor) return {cursor, cursor};
    return {std::min(*anchor, cursor), std::max(*anchor, cursor)};
}

std::size_t Change::Bytes() const {
    return sizeof(Change) + (removed.size() + inserted.size()) * sizeof(std::uint16_t) +
           texts.size() * sizeof(TextChange);
}

Change Replacement(const EditedSong& before, const Song& after) {
    Change change = Unchanged(before);
    change.at = 0;
    change.removed = before.song.tones;
    change.inserted = after.tones;
    change.delay_after = after.delay_ms;
    for (std::size_t i = 0; i < kInfoTexts; ++i) {
        if (!(before.song.info[i] == after.info[i])) {
            change.texts.push_back({i, before.song.info[i], after.info[i]});
        }
    }
    change.cursor_after = 0;
    return change;
}

void Apply(EditedSong& edited, const Change& change) {
    auto& tones = edited.song.tones;
    const auto at = tones.begin() + static_cast<std::ptrdiff_t>(change.at);
    tones.erase(at, at + static_cast<std::ptrdiff_t>(change.removed.size()));
    tones.insert(tones.begin() + static_cast<std::ptrdiff_t>(change.at), change.inserted.begin(),
                 change.inserted.end());
    edited.song.delay_ms = change.delay_after;
    for (const TextChange& text : change.texts) edited.song.info[text.index] = text.after;
    edited.cursor = change.cursor_after;
    edited.anchor = change.anchor_after;
}

void Revert(EditedSong& edited, const Change& change) {
    auto& tones = edited.song.tones;
    const auto at = tones.begin() + static_cast<std::ptrdiff_t>(change.at);
    tones.erase(at, at + static_cast<std::ptrdiff_t>(change.inserted.size()));
    tones.insert(tones.begin() + static_cast<std::ptrdiff_t>(change.at), change.removed.begin(),
                 change.removed.end());
    edited.song.delay_ms = change.delay_before;
    for (const TextChange& text : change.texts) edited.song.info[text.index] = text.before;
    edited.cursor = change.cursor_before;
    edited.anchor = change.anchor_before;
}

Result<Change> SetTone(const EditedSong& edited, std::uint16_t hz) {
    const std::size_t at = edited.cursor;
    const std::size_t replaced = at < edited.song.tones.size() ? 1 : 0;
    return Replacing(edited, at, replaced, {hz}, at + 1);
}

Result<Change> SetRest(const EditedSong& edited) { return SetTone(edited, kRestHz); }

Result<Change> InsertCopy(const EditedSong& edited) {
    const std::size_t at = edited.cursor;
    if (at >= edited.song.tones.size()) return Nothing("no step at the cursor to copy");
    return Replacing(edited, at, 0, {edited.song.tones[at]}, at);
}

Result<Change> DeleteAtCursor(const EditedSong& edited) {
    const StepRange selected = edited.Selection();
    if (!selected.empty()) return CutSelection(edited);
    const std::size_t at = edited.cursor;
    if (at >= edited.song.tones.size()) return Nothing("no step at the cursor to delete");
    return Replacing(edited, at, 1, {}, at);
}

Result<Change> DeleteBeforeCursor(const EditedSong& edited) {
    const StepRange selected = edited.Selection();
    if (!selected.empty()) return CutSelection(edited);
    if (edited.cursor == 0) return Nothing("no step before the cursor to delete");
    const std::size_t at = std::min(edited.cursor, edited.song.tones.size()) - 1;
    return Replacing(edited, at, 1, {}, at);
}

std::vector<std::uint16_t> Copied(const EditedSong& edited) {
    const StepRange selected = edited.Selection();
    const auto& tones = edited.song.tones;
    const std::size_t end = std::min(selected.end, tones.size());
    if (selected.first >= end) return {};
    return {tones.begin() + static_cast<std::ptrdiff_t>(selected.first),
            tones.begin() + static_cast<std::ptrdiff_t>(end)};
}

Result<Change> CutSelection(const EditedSong& edited) {
    const StepRange selected = edited.Selection();
    const std::size_t end = std::min(selected.end, edited.song.tones.size());
    if (selected.first >= end) return Nothing("no steps are selected");
    return Replacing(edited, selected.first, end - selected.first, {}, selected.first);
}

Result<Change> Paste(const EditedSong& edited, const std::vector<std::uint16_t>& steps) {
    if (steps.empty()) return Nothing("nothing was copied");
    const StepRange selected = edited.Selection();
    const std::size_t first = std::min(selected.first, edited.song.tones.size());
    const std::size_t end = std::min(selected.end, edited.song.tones.size());
    return Replacing(edited, first, end - first, steps, first + steps.size());
}

Result<Change> Transpose(const EditedSong& edited, int semitones) {
    StepRange range = edited.Selection();
    if (range.empty()) range = {0, edited.song.tones.size()};
    range.end = std::min(range.end, edited.song.tones.size());
    if (range.empty()) return Nothing("there are no steps to transpose");
    std::vector<std::uint16_t> moved;
    const double factor = std::exp2(semitones / 12.0);
    for (std::size_t k = range.first; k < range.end; ++k) {
        const std::uint16_t hz = edited.song.tones[k];
        if (hz <= platform::kSpeakerSilentMaxHz || IsRest(hz)) {
            moved.push_back(hz);
            continue;
        }
        const double pitch = SpeakerPitchOf(hz) * factor;
        const auto tone = IsSpeakerPitch(pitch) ? SpeakerToneOf(pitch) : std::nullopt;
        if (!tone) {
            return Failure{0, "step " + std::to_string(k + 1), "a tone would leave 19 to 65535 Hz",
                           false};
        }
        moved.push_back(*tone);
    }
    Result<Change> change =
        Replacing(edited, range.first, range.size(), std::move(moved), edited.cursor);
    if (change) change->anchor_after = edited.anchor;  // the selection stays, to move again
    return change;
}

Result<Change> SetDelay(const EditedSong& edited, std::uint16_t delay_ms) {
    Change change = Unchanged(edited);
    change.delay_after = delay_ms;
    change.anchor_after = edited.anchor;
    return change;
}

Result<Change> SetText(const EditedSong& edited, std::size_t index, const Text& text) {
    if (index >= kInfoTexts) return Nothing("there is no such text");
    Change change = Unchanged(edited);
    change.texts.push_back({index, edited.song.info[index], text});
    change.anchor_after = edited.anchor;
    return change;
}

void MoveCursor(EditedSong& edited, std::size_t to, bool selecting) {
    to = std::min(to, edited.song.tones.size());
    if (selecting && !edited.anchor) edited.anchor = edited.cursor;
    if (!selecting) edited.anchor.reset();
    edited.cursor = to;
    if (edited.anchor == edited.cursor) edited.anchor.reset();
}

void History::Record(Change change) {
    for (const Change& dropped : undone_) bytes_ -= dropped.Bytes();
    undone_.clear();
    bytes_ += change.Bytes();
    done_.push_back(std::move(change));
    while (bytes_ > kMostBytes && !done_.empty()) {
        bytes_ -= done_.front().Bytes();
        done_.pop_front();
    }
}

std::optional<Change> History::Undo(EditedSong& edited) {
    if (done_.empty()) return std::nullopt;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    Revert(edited, undone_.back());
    return undone_.back();
}

std::optional<Change> History::Redo(EditedSong& edited) {
    if (undone_.empty()) return std::nullopt;
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    Apply(edited, done_.back());
    return done_.back();
}

}  // namespace song
