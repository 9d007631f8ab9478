#include "soak/minimise.h"

#include <algorithm>
#include <chrono>

namespace soak {
namespace {

class Minimiser {
public:
    Minimiser(const std::vector<SoakKey>& keys, const Failure& failure,
              const MinimiseOptions& options)
        : options_(options), start_(std::chrono::steady_clock::now()) {
        best_.keys = keys;
        best_.failure = failure;
        best_.keys.resize(std::min(keys.size(), failure.keys_read));
        if (!StillFails(best_.keys)) best_.keys = keys;  // the cut changed what failed
    }

    Minimised Run() {
        constexpr std::size_t kWidestPair = 4;
        constexpr std::size_t kLongestForPairs = 100;
        std::size_t chunk = std::max<std::size_t>(1, best_.keys.size() / 2);
        while (!best_.keys.empty() && !OutOfTime()) {
            if (Sweep(chunk, chunk)) {
                chunk = std::min(chunk, std::max<std::size_t>(1, best_.keys.size() / 2));
            } else if (chunk > 1) {
                chunk /= 2;
            } else {
                // No single key can go; keys that only matter together (an Enter that starts
                // a recording and the one that ends it) can, at any position. Only in short
                // sequences: every position costs a run.
                bool removed = false;
                const bool short_enough = best_.keys.size() <= kLongestForPairs;
                for (std::size_t width = 2; width <= kWidestPair && short_enough && !removed;
                     ++width) {
                    removed = Sweep(width, 1);
                }
                if (!removed) break;
            }
            Report();
        }
        best_.budget_ran_out = OutOfTime();
        return best_;
    }

private:
    // Tries to remove `width` keys at every `step`-th position; true when any went.
    bool Sweep(std::size_t width, std::size_t step) {
        bool removed = false;
        for (std::size_t start = 0; start < best_.keys.size() && !OutOfTime();) {
            std::vector<SoakKey> candidate = best_.keys;
            const auto from = candidate.begin() + static_cast<std::ptrdiff_t>(start);
            const std::size_t count = std::min(width, candidate.size() - start);
            candidate.erase(from, from + static_cast<std::ptrdiff_t>(count));
            if (StillFails(std::move(candidate))) {
                removed = true;  // the next keys now start where these did
            } else {
                start += step;
            }
        }
        return removed;
    }

    bool OutOfTime() const {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
        return spent.count() > options_.budget_s;
    }

    // A candidate that fails the same invariant becomes the best, less the keys after its
    // failure: the program had not read them when it was found.
    bool StillFails(std::vector<SoakKey> candidate) {
        ++best_.tests;
        const RunReport report = RunKeys(candidate, RunOptions{options_.run.work_root, false});
        if (!report.failure || report.failure->invariant != best_.failure.invariant) return false;
        candidate.resize(std::min(candidate.size(), report.failure->keys_read));
        best_.keys = std::move(candidate);
        best_.failure = *report.failure;
        return true;
    }

    void Report() const {
        if (!options_.progress) return;
        options_.progress(std::to_string(best_.keys.size()) + " keys after " +
                          std::to_string(best_.tests) + " runs");
    }

    const MinimiseOptions& options_;
    const std::chrono::steady_clock::time_point start_;
    Minimised best_;
};

}  // namespace

Minimised Minimise(const std::vector<SoakKey>& keys, const Failure& failure,
                   const MinimiseOptions& options) {
    return Minimiser(keys, failure, options).Run();
}

}  // namespace soak
