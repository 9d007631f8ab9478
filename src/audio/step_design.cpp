#include "audio/step_design.h"

#include <cmath>
#include <numbers>

namespace audio::step {
namespace {

constexpr double kCutoffPerSampleRate = 0.41;  // 19.7 kHz at 48 kHz
constexpr double kKaiserBeta = 8.0;
constexpr int kHalfTaps = kTaps / 2;
constexpr int kSimpsonPerPhase = 2;

double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        const double half_x_over_k = x / (2.0 * k);
        term *= half_x_over_k * half_x_over_k;
        sum += term;
    }
    return sum;
}

// The filter's impulse response at t samples from its centre, times I0(kKaiserBeta).
double Kernel(double t) {
    const double u = t / kHalfTaps;
    if (u <= -1.0 || u >= 1.0) return 0.0;
    const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - u * u));
    const double x = 2.0 * kCutoffPerSampleRate * t;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    return 2.0 * kCutoffPerSampleRate * sinc * window;
}

// The kernel at every point -half + j * h, j = 0 .. points, each evaluated once: neighbouring
// Simpson panels share their ends, and the kernel is even, so one value serves both halves.
std::vector<double> KernelPoints(double h, int points) {
    std::vector<double> kernel(points + 1);
    for (int j = 0; j <= points / 2; ++j) {
        kernel[j] = kernel[points - j] = Kernel(-kHalfTaps + j * h);
    }
    return kernel;
}

}  // namespace

std::vector<double> LinearPhaseImpulse() { return KernelPoints(1.0 / kPhases, kTaps * kPhases); }

std::vector<double> LinearPhaseResponse() {
    const int cells = kTaps * kPhases;
    const double cell = 1.0 / kPhases;
    constexpr int kPointsPerCell = 2 * kSimpsonPerPhase;
    const double h = cell / kPointsPerCell;
    const std::vector<double> kernel = KernelPoints(h, cells * kPointsPerCell);
    std::vector<double> step(cells + 1, 0.0);
    for (int k = 0; k < cells; ++k) {
        double area = 0.0;
        for (int i = 0; i < kSimpsonPerPhase; ++i) {
            const double* panel = &kernel[k * kPointsPerCell + 2 * i];
            area += panel[0] + 4.0 * panel[1] + panel[2];
        }
        step[k + 1] = step[k] + area * h / 3.0;
    }
    const double total = step[cells];
    std::vector<double> odd(cells + 1);
    for (int k = 0; k <= cells; ++k) odd[k] = 0.5 * (step[k] + total - step[cells - k]) / total;
    return odd;
}

std::vector<float> Tabulate(const std::vector<double>& response, int lookahead) {
    std::vector<float> table(static_cast<std::size_t>(kPhases + 1) * kTaps);
    for (int p = 0; p <= kPhases; ++p) {
        for (int j = 0; j < kTaps; ++j) {
            const double naive = j >= lookahead ? 1.0 : 0.0;
            table[p * kTaps + j] = static_cast<float>(response[(j + 1) * kPhases - p] - naive);
        }
    }
    return table;
}

}  // namespace audio::step
