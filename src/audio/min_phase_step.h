// The minimum-phase band-limited step: all of it after its edge, so that an event needs no
// lookahead. Tabulated when the program is built (tools/min_phase_step.cpp).
#pragma once

#include "audio/synth.h"

namespace audio {

const StepTable& MinimumPhaseStep();

}  // namespace audio
