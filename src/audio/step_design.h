// The band-limited step the synthesizer adds at every edge of the square wave: a Kaiser-windowed
// sinc, integrated. The synth tabulates the linear-phase form itself when first used; the
// minimum-phase form, whose design takes a large FFT, is tabulated when the program is built
// (tools/min_phase_step.cpp).
#pragma once

#include <vector>

namespace audio::step {

// Sub-sample offsets tabulated (plus one row, for interpolating past the last) and samples
// covered by one step.
constexpr int kPhases = 256;
constexpr int kTaps = 64;

// The filter's impulse response at t samples from its centre, on a grid of 1 / kPhases sample
// from -kTaps / 2 to +kTaps / 2 (kTaps * kPhases + 1 points), unnormalised.
std::vector<double> LinearPhaseImpulse();

// The linear-phase step on that grid, rising from 0 to 1, exactly odd-symmetric about its middle.
std::vector<double> LinearPhaseResponse();

// Row p holds, for a step p / kPhases sample after a sample, what the step adds to the naive
// jump at each of the kTaps samples it covers, the first `lookahead` of them before the jump;
// the naive jump lands on the sample after the step. `response` is the step on the grid above,
// from the first tap's time.
std::vector<float> Tabulate(const std::vector<double>& response, int lookahead);

}  // namespace audio::step
