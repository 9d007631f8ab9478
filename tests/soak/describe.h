// Failures and runs in words, and the counts of a run.
#pragma once

#include <optional>
#include <string>

#include "soak/model.h"
#include "soak/runner.h"

namespace soak {

// How a file differs from what it should hold (nullopt: no file): the sizes, and the first
// line that differs. Only for files that differ.
std::string Difference(const std::optional<std::string>& actual,
                       const std::optional<std::string>& expected);
// A pass the model ran, and the keys it read, counted.
void CountPass(Stats& stats, const PassOutcome& out, std::size_t keys);
std::string DescribeStats(const Stats& stats);

}  // namespace soak
