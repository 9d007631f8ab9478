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

void CountPass(Stats& stats, const PassOutcome& out, std::size_t keys) {
    ++stats.passes;
    stats.recordings += out.recording_started;
    stats.full_graphs += out.graph_filled;
    stats.tones_recorded += out.tone_recorded;
    stats.saves += out.saved.size();
    stats.loads += out.loaded.size();
    stats.loads_missed += static_cast<std::size_t>(out.loads_missed);
    stats.loads_cut += static_cast<std::size_t>(out.loads_cut);
    stats.playbacks += out.playback_steps > 0;
    stats.playback_steps += static_cast<std::size_t>(out.playback_steps);
    stats.second_codes_left += out.left_second_code;
    stats.field_edits += out.edited_field != 0;
    stats.working_undos += out.working_undone;
    stats.working_redos += out.working_redone;
    stats.working_history_empty += out.working_history_empty;
    stats.disk_error_ends += out.exit_code == 2;
    stats.esc_ends += out.exit_code == 0;
    if (!out.visit) return;
    const VisitOutcome& visit = *out.visit;
    ++stats.editor_visits;
    stats.editor_esc_leaves += visit.left_by_esc;
    stats.editor_keys += keys;
    stats.editor_edits += static_cast<std::size_t>(visit.edits);
    stats.editor_refused += static_cast<std::size_t>(visit.refused);
    stats.editor_undos += static_cast<std::size_t>(visit.undos);
    stats.editor_redos += static_cast<std::size_t>(visit.redos);
    stats.editor_playback_steps += static_cast<std::size_t>(visit.playback_steps);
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
         << " left a second code to the next pass), " << stats.field_edits << " field edits; "
         << stats.working_undos << " undos and " << stats.working_redos
         << " redos of the working file (" << stats.working_history_empty
         << " with nothing to restore); " << stats.editor_visits << " editor visits ("
         << stats.editor_esc_leaves << " left by Esc) of " << stats.editor_keys << " keys with "
         << stats.editor_edits << " edits (" << stats.editor_refused << " refused), "
         << stats.editor_undos << " undos, " << stats.editor_redos << " redos, "
         << stats.editor_playback_steps << " playback steps";
    return text.str();
}

}  // namespace soak
