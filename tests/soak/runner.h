// Runs a key sequence through the whole program on the headless backend and checks it after
// every pass of the main loop, every step of a playback and every poll inside the editor. A
// legitimate end of the program (Esc, or a save without a working file) starts it again in the same
// directory with the keys that are left.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "soak/keys.h"

namespace soak {

struct Failure {
    std::string invariant;  // a short name: "descriptors", "save", "recording-file", ...
    std::string detail;
    std::size_t keys_read = 0;  // the keys the program had read when it was found
};

struct Stats {
    std::size_t keys = 0;
    std::size_t passes = 0;
    std::size_t runs = 0;
    std::size_t recordings = 0;
    std::size_t full_graphs = 0;
    std::size_t tones_recorded = 0;
    std::size_t saves = 0;
    std::size_t loads = 0;
    std::size_t loads_missed = 0;
    std::size_t loads_cut = 0;
    std::size_t playbacks = 0;
    std::size_t playback_steps = 0;
    std::size_t second_codes_left = 0;
    std::size_t field_edits = 0;
    std::size_t working_undos = 0;  // Ctrl+Z and Ctrl+Y on the main screen
    std::size_t working_redos = 0;
    std::size_t working_history_empty = 0;
    std::size_t editor_visits = 0;
    std::size_t editor_esc_leaves = 0;
    std::size_t editor_keys = 0;
    std::size_t editor_edits = 0;
    std::size_t editor_refused = 0;
    std::size_t editor_undos = 0;
    std::size_t editor_redos = 0;
    std::size_t editor_playback_steps = 0;
    std::size_t disk_error_ends = 0;
    std::size_t esc_ends = 0;
};

struct RunReport {
    std::optional<Failure> failure;
    Stats stats;
    std::filesystem::path dir;  // kept when the run failed
};

struct RunOptions {
    std::filesystem::path work_root;  // the run's own directory is made in here
    bool keep_failed_dir = false;
};

RunReport RunKeys(const std::vector<SoakKey>& keys, const RunOptions& options);

}  // namespace soak
