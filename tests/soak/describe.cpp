#include "soak/describe.h"

#include <sstream>

#include "soak/model.h"

namespace soak {
namespace {

std::string Shown(std::string_view text) {
    constexpr std::size_t kShown = 60;
    std::string shown = "\"";
    for (const char ch : text.substr(0, kShown)) {
        shown += ch == '\r'   ? std::string("\\r")
                 : ch == '\n' ? std::string("\\n")
                              : std::string(1, ch);
    }
    return shown + (text.size() > kShown ? "...\"" : "\"");
}

std::string Size(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes of " + std::to_string(SongLines(bytes).size()) +
           " lines";
}

}  // namespace

std::string Difference(const std::optional<std::string>& actual,
                       const std::optional<std::string>& expected) {
    if (!actual) return "missing, " + Size(expected.value_or("")) + " expected";
    if (!expected) return Size(*actual) + ", none expected";
    std::string text = Size(*actual) + ", " + Size(*expected) + " expected";
    std::size_t line = 1;
    std::size_t at = 0;
    for (; at < actual->size() && at < expected->size() && (*actual)[at] == (*expected)[at]; ++at) {
        line += (*actual)[at] == '\n';
    }
    if (at == actual->size() && at == expected->size()) return text;
    const auto rest = [at](const std::string& bytes) {
        const std::size_t start = bytes.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
        return Shown(std::string_view(bytes).substr(from));
    };
    return text + "; from line " + std::to_string(line) + ": " + rest(*actual) + " against " +
           rest(*expected);
}

std::string DescribeStats(const Stats& stats) {
    std::ostringstream text;
    text << stats.keys << " keys in " << stats.passes << " passes and " << stats.runs
         << " runs of the program (" << stats.esc_ends << " ended by Esc, " << stats.disk_error_ends
         << " by a save without a working file); " << stats.recordings << " recordings with "
         << stats.tones_recorded << " tones (" << stats.full_graphs << " filled the graph), "
         << stats.saves << " saves, " << stats.loads << " loads (" << stats.loads_missed
         << " found no song, " << stats.loads_cut << " cut at 556 tones), " << stats.playbacks
         << " playbacks of " << stats.playback_steps << " steps (" << stats.second_codes_left
         << " left a second code to the next pass), " << stats.edits << " edits";
    return text.str();
}

}  // namespace soak
