// What the editor says of itself: on its message line, to the page's live region and through
// the voice. In the screen's language, as the other announcements follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/result.h"
#include "screen/language.h"

namespace sentence {

enum class EditorSaying {
    Opens,  // the number: the steps
    Closes,
    ToneSet,  // the number: Hz
    RestSet,
    Inserted,
    Deleted,     // the number: the steps
    Copied,      // the number: the steps
    Pasted,      // the number: the steps
    Transposed,  // the number: semitones
    DelaySet,    // the number: ms
    TextSet,
    Undone,
    Redone,
    NothingToUndo,
    NothingToRedo,
    Saved,
};

// Each in `language`: the screen's for the message line, the announcements' for the voice.
std::string Editor(EditorSaying saying, long number, screen::Language language);
// The step at the cursor and its tone, once the keys rest; `steps` in all.
std::string StepAtCursor(std::size_t step, std::size_t steps, std::uint16_t hz,
                         screen::Language language);
// Why an edit did nothing, as the song's edits say it.
std::string EditRefused(const Failure& refusal, screen::Language language);

}  // namespace sentence
