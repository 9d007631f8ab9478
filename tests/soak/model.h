// What the program should do with the keys, pass by pass, as its user guide describes it: the
// state a pass leaves, how many keys it reads, what it writes to the disk and whether it ends
// the program. A visit to the editor is one pass, from F4 to the key that leaves it. The soak
// compares the real program with this after every pass, and inside a visit at its polls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "soak/keys.h"
#include "soak/song_bytes.h"

namespace soak {

inline constexpr std::uint16_t kGraphFirstX = 42;
inline constexpr std::uint16_t kGraphEndX = kGraphFirstX + kGraphTones;
inline constexpr std::size_t kFileNameLimit = 8;
inline constexpr std::size_t kInfoTextLimit = 15;

// The working file's bytes, or none.
using WorkingFile = std::optional<std::string>;

// The files in the program's directory that the soak follows.
struct Disk {
    WorkingFile working;                       // vrandolk.tmp
    std::map<std::string, std::string> songs;  // the song files, by file name
};

// One run of the program, from its start-up to its end.
struct ProgramState {
    std::uint16_t pitch_step = 1;
    std::uint16_t shown_step = 0;  // the step the tone table was last built from
    std::uint16_t delay_ms = 100;
    std::array<std::string, 7> fields{"output"};  // the file name, then the six information texts
    bool recording = false;
    bool playing = false;
    int recorded = 0;                           // tones in the running recording
    std::optional<std::uint16_t> graph_cursor;  // none until the first recording or load
    bool working_bound = false;  // the run has named its working file: Esc then deletes it
    std::optional<std::uint8_t> pending_second;  // left by a playback that ended after a 0
    std::size_t passes = 0;
    // The main screen's Ctrl+Z and Ctrl+Y: the working file before each recording, load or
    // visit to the editor that changed it, and before each of those taken back.
    std::vector<WorkingFile> undo;
    std::vector<WorkingFile> redo;
};

// A poll inside a visit to the editor: after a letter's tone, and at each step of a playback.
struct EditorPoll {
    std::size_t keys_read = 0;
    WorkingFile working;         // what the working file holds then
    std::uint16_t sounding = 0;  // the tone started just before
};

struct VisitOutcome {
    std::vector<EditorPoll> polls;
    int edits = 0;  // made; undo and redo are not counted
    int refused = 0;
    int undos = 0;
    int redos = 0;
    int playback_steps = 0;
    bool left_by_esc = false;
};

struct PassOutcome {
    std::size_t next_key = 0;           // where the keys the pass read end
    std::optional<int> exit_code;       // the pass ends the program
    bool keys_ran_out = false;          // the editor waits for a key that never comes
    int playback_steps = 0;             // 0 when no playback ran
    std::vector<std::uint16_t> played;  // the tones of those steps
    bool left_second_code = false;      // it ended in the step that read the 0 of a key
    bool recording_started = false;
    bool recording_ended = false;
    bool tone_recorded = false;
    bool graph_filled = false;           // the 557th letter ended the recording
    int edited_field = 0;                // 1 to 7 when the field editor ran
    std::vector<std::string> saved;      // the song files saves wrote
    std::vector<std::string> loaded;     // the song files loads found
    int loads_missed = 0;                // loads that found no song
    int loads_cut = 0;                   // the song had more tones than the graph
    bool working_undone = false;         // Ctrl+Z on the main screen restored a working file
    bool working_redone = false;         // and Ctrl+Y
    bool working_history_empty = false;  // either had nothing to restore
    std::optional<VisitOutcome> visit;
};

// Runs the pass whose first key is keys[at] (or that has no key, when at is past the end).
PassOutcome ModelPass(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys,
                      std::size_t at);

std::string SongFileName(const ProgramState& state);
// 0 to 9 set the pitch step to 100 x the digit, + and - change it by 1, * and / by 500.
bool IsPitchKey(std::uint8_t code);
std::uint16_t PitchStepAfter(std::uint16_t step, std::uint8_t code);
// The texts and delay of a working file taken into the fields, as a load takes them, and the
// graph showing its tones.
void TakeWorkingHeader(ProgramState& state, const WorkingFile& working);
// Before a recording, a load or a visit changes the working file.
void RememberWorkingFile(ProgramState& state, const WorkingFile& working);

}  // namespace soak
