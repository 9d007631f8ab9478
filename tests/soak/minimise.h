// Cuts a failing key sequence down to a short one that still fails the same invariant: the
// keys after the failure go first, then chunks of the rest, halving the chunks until no single
// key can go.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "soak/keys.h"
#include "soak/runner.h"

namespace soak {

struct MinimiseOptions {
    RunOptions run;
    double budget_s = 300;  // then the shortest sequence so far is given
    std::function<void(const std::string&)> progress;
};

struct Minimised {
    std::vector<SoakKey> keys;
    Failure failure;
    std::size_t tests = 0;
    bool budget_ran_out = false;
};

Minimised Minimise(const std::vector<SoakKey>& keys, const Failure& failure,
                   const MinimiseOptions& options);

}  // namespace soak
