// Small song files for scenarios.
#pragma once

#include <string>
#include <vector>

namespace test {

// Six information lines, the delay, then one line per tone; every line ends with CR LF.
std::string SongFile(const std::vector<std::string>& info, int delay_ms,
                     const std::vector<int>& tones_hz);
// A song without information texts.
std::string SongOfTones(const std::vector<int>& tones_hz, int delay_ms = 100);
std::vector<std::string> LinesOf(const std::string& bytes);

}  // namespace test
