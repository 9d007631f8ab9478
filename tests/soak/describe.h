// Failures and runs in words.
#pragma once

#include <optional>
#include <string>

#include "soak/runner.h"

namespace soak {

// How a file differs from what it should hold (nullopt: no file): the sizes, and the first
// line that differs. Only for files that differ.
std::string Difference(const std::optional<std::string>& actual,
                       const std::optional<std::string>& expected);
std::string DescribeStats(const Stats& stats);

}  // namespace soak
