// The edits of a song as values: a table of edits and the songs and cursors they give, the
// bound of 556 steps, transposition to the speaker's tones, and undo and redo of every edit,
// with the cursor back where each edit was.
#include "song/edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "song/pitch.h"

namespace song {
namespace {

using Tones = std::vector<std::uint16_t>;

// Leaving `anchor` out gives a song without a selection. With it, the selection is the steps from
// the lower of anchor and cursor up to, but not including, the higher: four steps with cursor 3
// and anchor 1 have steps 1 and 2 selected.
EditedSong Edited(Tones tones, std::size_t cursor, std::optional<std::size_t> anchor = {}) {
    EditedSong edited;
    edited.song.tones = std::move(tones);
    edited.cursor = cursor;
    edited.anchor = anchor;
    return edited;
}

// Edits take the song as const and return a Change. Nothing moves until Apply, so every case can
// be checked forwards with Apply and backwards with Revert from the same Change.
TEST(EditTest, EachEditGivesItsSongAndCursor) {
    struct Case {
        const char* what;
        EditedSong before;
        std::function<Result<Change>(const EditedSong&)> edit;
        Tones tones;
        std::size_t cursor;
    };
    // Cursors count from 0, and one equal to the number of steps is valid: there SetTone appends.
    // In the semitone case the shift starts from what the speaker sounds: 880 Hz has the divisor
    // 1193181 div 880 = 1355 and sounds 880.58 Hz, which a semitone moves to 932.94. Tone 933
    // sounds 933.63 and tone 932 sounds 932.17, so 933 is nearer.
    const Case cases[] = {
        {"a tone replaces the step and moves on",
         Edited({100, 200, 300}, 1),
         [](const EditedSong& e) { return SetTone(e, 500); },
         {100, 500, 300},
         2},
        {"past the last step a tone appends",
         Edited({100}, 1),
         [](const EditedSong& e) { return SetTone(e, 500); },
         {100, 500},
         2},
        {"a rest", Edited({100, 200}, 0), SetRest, {kRestHz, 200}, 1},
        {"Ins copies the step before itself",
         Edited({100, 200}, 1),
         InsertCopy,
         {100, 200, 200},
         1},
        {"Del takes the step at the cursor",
         Edited({100, 200, 300}, 1),
         DeleteAtCursor,
         {100, 300},
         1},
        {"Backspace the one before", Edited({100, 200, 300}, 1), DeleteBeforeCursor, {200, 300}, 0},
        {"Backspace past the end takes the last",
         Edited({100, 200}, 2),
         DeleteBeforeCursor,
         {100},
         1},
        {"Del with a selection takes it",
         Edited({100, 200, 300, 400}, 3, 1),
         DeleteAtCursor,
         {100, 400},
         1},
        {"a cut", Edited({100, 200, 300}, 0, 2), CutSelection, {300}, 0},
        {"a paste at the cursor",
         Edited({100, 200}, 1),
         [](const EditedSong& e) {
             // Both tones go in before step 1 and the cursor lands after them, 1 + 2 = 3, so a
             // second paste would continue the first.
             return Paste(e, {7, 8});
         },
         {100, 7, 8, 200},
         3},
        {"a paste over the selection",
         Edited({100, 200, 300}, 2, 0),
         [](const EditedSong& e) { return Paste(e, {7}); },
         {7, 300},
         1},
        {"a semitone up: the speaker's tone nearest",
         Edited({440, 880}, 0),
         [](const EditedSong& e) { return Transpose(e, 1); },
         {466, 933},
         0},
        {"an octave down, the selection only",
         Edited({440, 880, 1000}, 2, 1),
         [](const EditedSong& e) { return Transpose(e, -12); },
         {440, 440, 1000},
         2},
        {"rests and low steps stay as they are",
         Edited({18, 0, kRestHz, 20000, 440}, 0),
         [](const EditedSong& e) { return Transpose(e, 12); },
         {18, 0, kRestHz, 20000, 880},
         0},
    };
    for (const Case& c : cases) {
        EditedSong edited = c.before;
        const Result<Change> change = c.edit(edited);
        // Stops before `*change` is read, since a refused edit holds a failure and no Change.
        ASSERT_TRUE(change) << c.what << ": " << change.failure().message;
        Apply(edited, *change);
        EXPECT_EQ(edited.song.tones, c.tones) << c.what;
        EXPECT_EQ(edited.cursor, c.cursor) << c.what;
        Revert(edited, *change);
        // Compares the whole value with the one before the edit, so a cursor that Revert failed to
        // restore shows up here too.
        EXPECT_EQ(edited, c.before) << c.what << ": taken back whole";
    }
}

TEST(EditTest, WhatHasNothingToActOnOrWouldPassTheBoundIsRefused) {
    // Exactly at the bound: one more step is refused, while replacing a step, as the last check of
    // this test does, is still allowed.
    const Tones full(kLoadToneLimit, 440);
    struct Case {
        const char* what;
        EditedSong before;
        std::function<Result<Change>(const EditedSong&)> edit;
        std::string says;
    };
    const Case cases[] = {
        {"a 557th step", Edited(full, kLoadToneLimit),
         [](const EditedSong& e) { return SetTone(e, 100); }, "a song holds 556 steps at most"},
        {"an insert into a full song", Edited(full, 3), InsertCopy, "556 steps at most"},
        {"a paste that would pass it", Edited(Tones(555, 440), 0),
         [](const EditedSong& e) {
             // 555 steps and two more make 557, one past the bound, though a single tone would
             // still have fitted.
             return Paste(e, {1, 2});
         },
         "556 steps at most"},
        {"Del past the end", Edited({100}, 1), DeleteAtCursor, "no step at the cursor"},
        {"Backspace at the start", Edited({100}, 0), DeleteBeforeCursor, "no step before"},
        {"a cut without a selection", Edited({100}, 0), CutSelection, "no steps are selected"},
        {"a paste of nothing", Edited({100}, 0), [](const EditedSong& e) { return Paste(e, {}); },
         "nothing was copied"},
        {"a transposition past the highest tone", Edited({440, 19000}, 0),
         [](const EditedSong& e) { return Transpose(e, 24); }, "a tone would leave 19 to 65535"},
        {"below the lowest", Edited({30, 440}, 0),
         [](const EditedSong& e) { return Transpose(e, -12); }, "would leave 19 to 65535 Hz"},
        {"an empty song", Edited({}, 0), [](const EditedSong& e) { return Transpose(e, 1); },
         "no steps to transpose"},
    };
    for (const Case& c : cases) {
        // The edit runs on the const case itself, as a refusal leaves nothing to apply.
        const Result<Change> change = c.edit(c.before);
        ASSERT_FALSE(change) << c.what;
        // Only the two range refusals get here, and both have a first step. The empty song must
        // stay out, because the next check reads `tones[0]`.
        if (c.says.find("would leave") != std::string::npos) {
            // Steps are named from 1. Down an octave, 30 Hz would be about 15, below 19, so step 1
            // is at fault. Up two octaves, 440 fits but 19000 would be about 76000, above 65535,
            // so it is step 2. The first tone, 30, tells the two cases apart.
            EXPECT_EQ(change.failure().place, c.before.song.tones[0] == 30 ? "step 1" : "step 2")
                << c.what << ": the step named";
        }
        EXPECT_NE(change.failure().message.find(c.says), std::string::npos)
            << c.what << ": " << change.failure().message;
    }
    // A full song still takes a tone in place of one of its steps.
    EXPECT_TRUE(SetTone(Edited(full, 3), 100));
}

// Checks Transpose against the pitch functions rather than against fixed numbers, so the two have
// to agree on both the range and the rounding.
TEST(EditTest, ATransposedToneIsTheOneTheSpeakerSoundsNearest) {
    for (const std::uint16_t hz : {19, 100, 261, 440, 1000, 4186, 12000}) {
        for (const int semitones : {-12, -7, -1, 1, 5, 12, 24}) {
            // Starts from the pitch the speaker really gives, not from the number asked for: 12000
            // Hz has the divisor 99 and sounds about 12052 Hz.
            const double pitch = SpeakerPitchOf(hz) * std::exp2(semitones / 12.0);
            const Result<Change> change = Transpose(Edited({hz}, 0), semitones);
            // Some pairs leave the range on purpose: 19 Hz down an octave is 9.5 Hz. Those must be
            // refused, not moved to the lowest tone.
            if (!IsSpeakerPitch(pitch)) {
                EXPECT_FALSE(change) << hz << " by " << semitones;
                continue;
            }
            ASSERT_TRUE(change) << hz << " by " << semitones;
            EXPECT_EQ(change->inserted, Tones{*SpeakerToneOf(pitch)}) << hz << " by " << semitones;
        }
    }
}

TEST(EditTest, TheHeaderEditsAndTheCursor) {
    EditedSong edited = Edited({100, 200}, 1, 0);
    const Result<Change> delay = SetDelay(edited, 250);
    ASSERT_TRUE(delay);
    Apply(edited, *delay);
    EXPECT_EQ(edited.song.delay_ms, 250);
    EXPECT_EQ(edited.anchor, 0u) << "the selection stays";
    const Result<Change> text = SetText(edited, 1, Text("Jarni"));
    ASSERT_TRUE(text);
    Apply(edited, *text);
    EXPECT_EQ(edited.song.info[1].view(), "Jarni");
    EXPECT_FALSE(SetText(edited, kInfoTexts, Text("x")));

    MoveCursor(edited, 0, false);
    EXPECT_FALSE(edited.anchor) << "a movement without Shift ends the selection";
    // The anchor is set where the cursor stood, at 0, before it moves to 2.
    MoveCursor(edited, 2, true);
    EXPECT_EQ(edited.Selection(), (StepRange{0, 2}));
    MoveCursor(edited, 99, true);
    EXPECT_EQ(edited.cursor, 2u) << "no further than past the last step";
    MoveCursor(edited, 0, true);
    EXPECT_FALSE(edited.anchor) << "back at the anchor, nothing is selected";
}

TEST(HistoryTest, UndoAndRedoRetraceEveryEditWithItsCursor) {
    EditedSong edited = Edited({}, 0);
    History history;
    // `states[k]` is the song after k edits, with the start at 0, so it has one entry more than
    // `found_at`. Edit k, counted from 1, leads from `states[k - 1]` to `states[k]` and found the
    // cursor at `found_at[k - 1]`.
    std::vector<EditedSong> states{edited};
    std::vector<std::size_t> found_at;  // where each edit found the cursor
    const std::function<Result<Change>(const EditedSong&)> edits[] = {
        [](const EditedSong& e) { return SetTone(e, 100); },
        [](const EditedSong& e) { return SetTone(e, 200); },
        [](const EditedSong& e) { return SetTone(e, 300); },
        [](const EditedSong& e) { return Transpose(e, 12); },
        DeleteBeforeCursor,
        [](const EditedSong& e) { return SetDelay(e, 40); },
        [](const EditedSong& e) { return SetText(e, 0, Text("Skupina A")); },
    };
    // `edit` has to stay a reference: the next line finds the fifth edit by its address, which a
    // copy would not share.
    for (const auto& edit : edits) {
        // Before this the tones are 200, 400, 600 with the cursor at 3. From 1, Backspace takes
        // the 200 and leaves 400 and 600. `states[4]` still says cursor 3, which is why `found_at`
        // is kept apart.
        if (&edit == &edits[4]) MoveCursor(edited, 1, false);  // no edit of its own
        found_at.push_back(edited.cursor);
        Result<Change> change = edit(edited);
        ASSERT_TRUE(change);
        // Apply comes before Record, which is given the Change by move.
        Apply(edited, *change);
        history.Record(std::move(*change));
        states.push_back(edited);
    }
    EXPECT_EQ(edited.song.tones, (Tones{400, 600}));
    // Compares the song and the cursor separately, because undoing the Backspace gives cursor 1
    // where `states[4]` holds 3.
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(history.Undo(edited));
        // The cursor goes back to where the edit found it, also after a movement before it.
        EXPECT_EQ(edited.song, states[k - 1].song) << "undo " << k;
        EXPECT_EQ(edited.cursor, found_at[k - 1]) << "undo " << k;
    }
    EXPECT_FALSE(history.Undo(edited));
    for (std::size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(history.Redo(edited));
        // Redo can be compared whole: each state was stored right after its edit, with the cursor
        // that edit left.
        EXPECT_EQ(edited, states[k]) << "redo " << k;
    }
    EXPECT_FALSE(history.Redo(edited));
    // A new edit after an undo leaves nothing to redo.
    ASSERT_TRUE(history.Undo(edited));
    Result<Change> change = SetTone(edited, 50);
    Apply(edited, *change);
    history.Record(std::move(*change));
    EXPECT_EQ(history.RedoCount(), 0u);
}

TEST(HistoryTest, TenThousandEditsAreKeptAndTheOldestGoFirstPastItsBound) {
    EditedSong edited = Edited({}, 0);
    History history;
    for (int k = 0; k < 10'000; ++k) {
        // The first 500 rounds append, as the cursor then equals the number of steps. Later rounds
        // replace steps from 0 on, so the song stays at 500 steps, within the bound of 556.
        MoveCursor(edited, k % 500, false);
        Result<Change> change = SetTone(edited, static_cast<std::uint16_t>(100 + k % 900));
        Apply(edited, *change);
        history.Record(std::move(*change));
    }
    EXPECT_EQ(history.UndoCount(), 10'000u);
    const Song after = edited.song;
    while (history.Undo(edited)) {
    }
    EXPECT_TRUE(edited.song.tones.empty()) << "undone to the start";
    while (history.Redo(edited)) {
    }
    EXPECT_EQ(edited.song, after);

    // Whole-song pastes of 556 steps, each some 2 KB kept: past 64 MB the oldest are dropped.
    History bounded;
    // Anchor 556 and cursor 0 select the whole song, so the paste replaces all of it.
    EditedSong big = Edited(Tones(kLoadToneLimit, 440), 0, kLoadToneLimit);
    // Measures one Change without applying it. Its tones alone take 556 out and 556 in, at 2 bytes
    // each: 2224 bytes.
    const std::size_t each = Paste(big, Tones(kLoadToneLimit, 880))->Bytes();
    const std::size_t fit = History::kMostBytes / each;
    for (std::size_t k = 0; k < fit + 100; ++k) {
        // The tones alternate, so every paste changes the song: 880 over 440 first, then 440 over
        // 880.
        Result<Change> change = Paste(big, Tones(kLoadToneLimit, k % 2 ? 440 : 880));
        Apply(big, *change);
        // Selects the whole song again. Without a selection the next paste would add to a full
        // song and be refused, leaving no Change to read.
        big.anchor = 0;
        big.cursor = kLoadToneLimit;
        bounded.Record(std::move(*change));
    }
    EXPECT_LE(bounded.Bytes(), History::kMostBytes);
    // All the changes are of one size, so exactly `fit` remain: fewer would mean that more than
    // the oldest 100 were dropped.
    EXPECT_EQ(bounded.UndoCount(), fit);
}

}  // namespace
}  // namespace song
