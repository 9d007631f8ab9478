// The program's single state record: its model. The main loop owns it and hands it to the
// phases and commands, which read and write the fields they need and pass information to each
// other only through it; what they draw is handed to the screen, and the song it makes is
// handed to the song codec as a value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/text_file.h"
#include "song/song.h"
#include "tones/midi_voice.h"
#include "tones/tone_table.h"

inline constexpr int kInfoFieldCount = 7;

struct AppState {
    std::uint8_t CurrentKey = 0;         // key code of this pass; 0 = none
    std::uint16_t PitchStep = 0;         // Hz between neighbouring letters
    std::uint16_t ShownPitchStep = 0;    // the step the table, readout and keyboard were made from
    tones::ToneTable ToneTable{};        // Hz of each letter, 'A' first
    std::uint16_t BarCount = 0;          // equalizer bars of the last tone
    std::uint16_t GraphCursor = 0;       // x of the next tone-graph column
    std::uint16_t CurrentFrequency = 0;  // Hz of the last tone sounded, played back or loaded
    tones::MidiVoice Midi;               // what a MIDI keyboard holds, where one plays
    bool Playing = false;
    bool Recording = false;
    Text LineBuffer;
    bool WorkingFileOpen = false;  // the working file is open for a recording
    bool StatusDirty = false;      // the indicators must be redrawn, a recording started or ended
    TextFileHandle WorkingFile;
    TextFileHandle SongFile;
    Text WorkingFileName;
    std::array<Text, kInfoFieldCount> InfoFields;  // numbered 1 to 7: use InfoField(n)
    std::uint16_t PlaybackDelay = 0;               // ms each tone sounds in a playback
    // The song the working file holds, as it was written: its header as a recording began, a
    // tone for each recorded, or all that a load kept. The file stays what playback and F2 read.
    song::Song WorkingSong;
    // Its bytes as this run last wrote them (none: there is no working file), once known.
    bool WorkingFileKnown = false;
    std::optional<std::string> WorkingFileBytes;
    // The working file as it was before each recording, load or visit to the editor that
    // changed it (none: there was none), and as it was before each of those taken back.
    std::vector<std::optional<std::string>> WorkingFileUndo;
    std::vector<std::optional<std::string>> WorkingFileRedo;

    // The information field numbered n, 1 to 7: 1 the file name, 2 to 7 the song's texts.
    Text& InfoField(int n) { return InfoFields[static_cast<std::size_t>(n - 1)]; }
    const Text& InfoField(int n) const { return InfoFields[static_cast<std::size_t>(n - 1)]; }
};

// The song's texts (fields 2 to 7) and delay as the state holds them, as a song without tones:
// what a recording starts the working file with.
song::Song SongOfFields(const AppState& app);
// Takes the texts and the delay of `song` into the state.
void TakeSongHeader(AppState& app, const song::Song& song);
