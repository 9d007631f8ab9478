// The song editor as its user guide describes it, for the model: a visit from the key after F4
// to the key that leaves, with its own song, cursor, selection, clipboard and history.
#pragma once

#include <cstddef>
#include <vector>

#include "soak/keys.h"
#include "soak/model.h"

namespace soak {

// Runs the visit whose first key is keys[at], into `out`; returns where its keys end.
std::size_t ModelVisit(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys,
                       std::size_t at, PassOutcome& out);

}  // namespace soak
