// The program's single state record. Every part of the program reads and writes the fields it
// needs directly; the phases of the main loop pass information to each other only through it.
#pragma once

#include <array>
#include <cstdint>

#include "core/text.h"
#include "core/text_file.h"

inline constexpr int kLetterCount = 26;
inline constexpr int kInfoFieldCount = 7;

struct AppState {
    std::uint8_t CurrentKey = 0;       // key code of this pass; 0 = none
    std::uint16_t PitchStep = 0;       // Hz between neighbouring letters
    std::uint16_t ShownPitchStep = 0;  // the step the table, readout and keyboard were made from
    std::array<std::uint16_t, kLetterCount> ToneTable{};  // Hz of each letter, 'A' first
    std::uint16_t BarCount = 0;                           // equalizer bars of the last tone
    std::uint16_t GraphCursor = 0;                        // x of the next tone-graph column
    std::uint16_t CurrentFrequency = 0;  // Hz of the last tone sounded, played back or loaded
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
};

extern AppState app;

// The information field numbered n, 1 to 7.
inline Text& InfoField(int n) { return app.InfoFields[n - 1]; }
inline std::uint16_t& ToneOf(char capital) { return app.ToneTable[capital - 'A']; }
