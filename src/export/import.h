// A song made from a melody in another format: MIDI, ringtone (RTTTL) and PLAY strings. The
// notes go on the grid of the delay, the highest at each step's start; the texts come from the
// input where it has them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "export/formats.h"
#include "song/song.h"

namespace exporter {

inline constexpr std::string_view kDefaultTypeOfSong = "imported";

struct ImportOptions {
    std::optional<std::uint16_t> delay_ms;         // else the longest that fits the notes
    std::optional<int> track;                      // of a MIDI file, 1 the first
    std::optional<int> channel;                    // of a MIDI file, 1 to 16
    std::optional<std::string> tune;               // of a collection: its number from 1, or name
    std::optional<std::string> part;               // of a score: its number from 1, or name
    bool legato = false;                           // a note repeated sounds on as one
    bool revised_default_octave = false;           // of a ringtone without o=
    std::string type_of_song{kDefaultTypeOfSong};  // UTF-8
};

struct Imported {
    song::Song song;
    int notes = 0;          // the melody's notes
    int moved_up = 0;       // too low for the speaker, moved up by octaves
    int dropped = 0;        // too high for it
    int too_short = 0;      // between two step starts, left out
    std::size_t steps = 0;  // before the cut at what a load takes
    // Which delay would hold the whole melody in what a load takes, when it was cut.
    std::optional<std::uint16_t> delay_for_all_ms;
    // The beat a cut melody lies on, which no longer step would keep.
    std::optional<double> cut_beat_s;
    std::vector<std::string> choices;  // the reader's and the import's, a line each (Melody)
};

// What an import changed of the input `name`: notes moved or left out, a melody cut; each a
// line, as the command line and the page say it.
std::vector<std::string> ImportWarnings(const Imported& imported, const std::string& name);

// The input in `format`, one that goes in. A failure where the input is not the format, at the
// place where it broke (broken_input.h), and where no step sounds a note (it has none, or none
// the speaker sounds for a step), of the whole input. A MIDI file whose title track has no name
// is named after the track that sounds the most steps.
Result<Imported> ImportSong(std::string_view bytes, const Format& format,
                            const ImportOptions& options);

}  // namespace exporter
