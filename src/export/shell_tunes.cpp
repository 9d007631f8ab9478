#include "export/shell_tunes.h"

#include <algorithm>
#include <numeric>

#include "core/cp437.h"
#include "export/keys.h"

namespace exporter {
namespace {

constexpr int kMinuteMs = 60000;
// What a rest sounds in beep's silent note and in GRUB's tune.
constexpr int kSilentLengthMs = 0;
constexpr int kGrubRestHz = 0;

// The song's title and artist for a comment line, as UTF-8: the code page shows its control
// codes as glyphs, so nothing can end the line, but for a NUL, which is made a blank.
std::string Caption(const song::Song& song) {
    std::string caption;
    for (const std::size_t i : {std::size_t{1}, std::size_t{0}}) {
        const std::string_view text = song.info[i].view();
        if (text.find_first_not_of(" -") == std::string_view::npos) continue;
        std::string part = Cp437ToUtf8(text);
        std::replace(part.begin(), part.end(), '\0', ' ');
        caption += caption.empty() ? part : " (" + part + ")";
    }
    return caption.empty() ? "A song" : caption;
}

std::string StepsLine(const song::Song& song) {
    const std::size_t steps = song.tones.size();
    return std::to_string(steps) + (steps == 1 ? " step of " : " steps of ") +
           std::to_string(song.delay_ms) + " ms, from vrandolk";
}

}  // namespace

std::string BeepScriptOf(const song::Song& song) {
    std::string notes;
    const auto note = [&notes](int hz, long length_ms) {
        notes += (notes.empty() ? "" : " -n") + std::string(" -f ") + std::to_string(hz) + " -l " +
                 std::to_string(length_ms);
    };
    for (const Run& run : RunsOf(song)) {
        const long ms = static_cast<long>(run.steps) * song.delay_ms;
        if (run.tone) {
            note(*run.tone, ms);
        } else {
            if (notes.empty()) note(1000, kSilentLengthMs);
            notes += " -D " + std::to_string(ms);
        }
    }
    if (notes.empty()) note(1000, kSilentLengthMs);
    return "#!/bin/sh\n# " + Caption(song) + ": " + StepsLine(song) + "\nexec beep" + notes + "\n";
}

std::string GrubTuneOf(const song::Song& song) {
    const int unit_ms = std::gcd(static_cast<int>(song.delay_ms), kMinuteMs);
    std::string tune = std::to_string(kMinuteMs / unit_ms);
    for (const Run& run : RunsOf(song)) {
        const long units = static_cast<long>(run.steps) * song.delay_ms / unit_ms;
        tune +=
            " " + std::to_string(run.tone ? *run.tone : kGrubRestHz) + " " + std::to_string(units);
    }
    return "# " + Caption(song) + ": " + StepsLine(song) +
           "; for /etc/default/grub, then update-grub\nGRUB_INIT_TUNE=\"" + tune + "\"\n";
}

}  // namespace exporter
