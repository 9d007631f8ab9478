// Inputs that hold several tunes or parts: a file of ringtones, an ABC file of many tunes, a
// score of several parts. One of them is taken, the one the user names or else the first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "export/melody.h"

namespace exporter {

struct Picked {
    std::size_t index = 0;
    // Where nothing was named and there are several: "the first of 3 tunes taken; --tune
    // picks another", a melody's choice.
    std::optional<std::string> choice;
};

// Which of `names` (in the input's order) `wanted` names: its number from 1, else a name equal
// to it ignoring case and blanks around it; the first where nothing is named. `kind` is the
// singular of what they are ("tune", "part") and `option` the option that picks ("--tune").
// A failure names what there is, where `wanted` names none.
Result<Picked> Pick(const std::vector<std::string>& names, const std::optional<std::string>& wanted,
                    std::string_view kind, std::string_view option);

// What a listing says of a part or a tune: "24 notes, C4 to G5"; none where it has no notes.
std::optional<std::string> NotesAndRange(const std::vector<MelodyNote>& notes);

}  // namespace exporter
