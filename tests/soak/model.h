// What the program should do with the keys, pass by pass, as its user guide describes it: the
// state a pass leaves, how many keys it reads, what it writes to the disk and whether it ends
// the program. The soak compares the real program with this after every pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "soak/keys.h"

namespace soak {

inline constexpr int kGraphTones = 556;
inline constexpr std::uint16_t kGraphFirstX = 42;
inline constexpr std::uint16_t kGraphEndX = kGraphFirstX + kGraphTones;
inline constexpr std::size_t kHeaderLines = 7;
inline constexpr std::size_t kLineLimit = 255;

// The files in the program's directory that the soak follows.
struct Disk {
    std::optional<std::string> working;        // vrandolk.tmp, when there is one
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
    bool graph_filled = false;  // the 557th letter ended the recording
    int edited_field = 0;       // 1 to 7 when the editor ran
    std::string saved;          // the song file a save wrote
    std::string loaded;         // the song file a load found
    bool load_found_nothing = false;
    bool load_cut = false;  // the song had more tones than the graph
};

// Runs the pass whose first key is keys[at] (or that has no key, when at is past the end).
PassOutcome ModelPass(ProgramState& state, Disk& disk, const std::vector<SoakKey>& keys,
                      std::size_t at);

// Lines of a song as the program reads them: ended by CR (an LF after it belongs to it), each
// cut at 255 characters.
std::vector<std::string> SongLines(const std::string& bytes);
// The frequencies after the header, as a playback reads them.
std::vector<std::uint16_t> SongTones(const std::string& bytes);
std::string SongFileName(const ProgramState& state);

}  // namespace soak
