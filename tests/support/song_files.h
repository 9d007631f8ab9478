// Small song files for scenarios.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/export_command.h"

namespace test {

// Six information lines, the delay, then one line per tone; every line ends with CR LF.
std::string SongFile(const std::vector<std::string>& info, int delay_ms,
                     const std::vector<int>& tones_hz);
// A song without information texts.
std::string SongOfTones(const std::vector<int>& tones_hz, int delay_ms = 100);
std::vector<std::string> LinesOf(const std::string& bytes);

// What `vrandolk export SONG OUTPUT` with these numbers asks of the exporter.
exporter::ExportOptions Options(const std::string& song, const std::string& output,
                                std::optional<int> delay_ms = {},
                                int rate_hz = exporter::kDefaultRateHz);

}  // namespace test
