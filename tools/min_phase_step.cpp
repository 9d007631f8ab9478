// Tabulates the synthesizer's minimum-phase band-limited step as a C++ source: the linear-phase
// filter's magnitude with the least delay, by the real cepstrum (fold the log magnitude's
// cepstrum onto positive times), so that an edge needs no lookahead and a key sounds that much
// sooner. The FFT is too large to take at every start.
//   min_phase_step OUT.cpp
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "audio/step_design.h"

namespace {

using Complex = std::complex<double>;
using audio::step::kPhases;
using audio::step::kTaps;

// The design runs on the table's grid, padded eightfold so that the folded cepstrum does not wrap.
constexpr int kPoints = kTaps * kPhases;
constexpr int kFftSize = 8 * kPoints;
// The log magnitude's floor, far below the stopband, where the filter has zeros.
constexpr double kFloor = 1e-12;

void Fft(std::vector<Complex>& x, bool inverse) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle =
            2.0 * std::numbers::pi / static_cast<double>(length) * (inverse ? 1 : -1);
        const Complex turn(std::cos(angle), std::sin(angle));
        for (std::size_t at = 0; at < n; at += length) {
            Complex w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex u = x[at + k];
                const Complex v = x[at + k + length / 2] * w;
                x[at + k] = u + v;
                x[at + k + length / 2] = u - v;
                w *= turn;
            }
        }
    }
    if (inverse) {
        for (Complex& value : x) value /= static_cast<double>(n);
    }
}

// The minimum-phase impulse response with the linear-phase one's magnitude, on its grid.
std::vector<double> MinimumPhaseImpulse() {
    const std::vector<double> linear = audio::step::LinearPhaseImpulse();
    std::vector<Complex> x(kFftSize);
    for (std::size_t i = 0; i < linear.size(); ++i) x[i] = linear[i];
    Fft(x, false);
    double peak = 0.0;
    for (const Complex& value : x) peak = std::max(peak, std::abs(value));
    for (Complex& value : x) value = std::log(std::max(std::abs(value), kFloor * peak));
    Fft(x, true);
    // The cepstrum folded: causal, twice the positive times, none of the negative.
    for (int i = 1; i < kFftSize / 2; ++i) x[i] *= 2.0;
    for (int i = kFftSize / 2 + 1; i < kFftSize; ++i) x[i] = 0.0;
    Fft(x, false);
    for (Complex& value : x) value = std::exp(value);
    Fft(x, true);
    std::vector<double> impulse(kPoints + 1);
    for (int i = 0; i <= kPoints; ++i) impulse[i] = x[i].real();
    return impulse;
}

// The step: the impulse integrated (trapezoids on the fine grid), from 0 to 1.
std::vector<double> MinimumPhaseResponse() {
    const std::vector<double> impulse = MinimumPhaseImpulse();
    std::vector<double> step(impulse.size(), 0.0);
    for (std::size_t k = 1; k < impulse.size(); ++k) {
        step[k] = step[k - 1] + 0.5 * (impulse[k - 1] + impulse[k]);
    }
    const double total = step.back();
    for (double& value : step) value /= total;
    return step;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: min_phase_step OUT.cpp\n");
        return 2;
    }
    const std::vector<float> table = audio::step::Tabulate(MinimumPhaseResponse(), 0);
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by tools/min_phase_step.cpp.\n#include \"audio/min_phase_step.h\"\n\n");
    std::fprintf(out, "namespace audio {\nnamespace {\n\nconst float kRows[] = {\n");
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::fprintf(out, "%.9g,%s", static_cast<double>(table[i]), i % 8 == 7 ? "\n" : " ");
    }
    std::fprintf(out, "};\n\n}  // namespace\n\nconst StepTable& MinimumPhaseStep() {\n");
    std::fprintf(out, "    static const StepTable table{kRows, 0};\n    return table;\n}\n\n");
    std::fprintf(out, "}  // namespace audio\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
