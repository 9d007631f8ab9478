// Which of the MIDI input ports the user means by the name given to --midi-in.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace midi {

// Every port when `wanted` is empty; else the port named exactly so, else the only one whose
// name contains it. The failure's message says what was asked and what there is, in a line.
Result<std::vector<std::string>> ChoosePorts(const std::vector<std::string>& names,
                                             const std::string& wanted);

// The ports as a list in a line: "a", "b".
std::string Listed(const std::vector<std::string>& names);

}  // namespace midi
