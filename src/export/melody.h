// A melody read from another format, before it becomes a song: notes on a timeline, in
// seconds, which may overlap (a chord, several tracks). Every importer gives one, and one rule
// makes the song's steps from it: the grid of the delay, and on each step the highest note
// sounding at the step's start, or a rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "song/pitch.h"
#include "song/song.h"

namespace exporter {

struct MelodyNote {
    double start_s = 0.0;
    double end_s = 0.0;  // after start_s
    double hz = 0.0;
    std::size_t part = 0;  // of the input's parts (a MIDI file's tracks), 0 the first
};

struct Melody {
    std::vector<MelodyNote> notes;
    std::string title;   // the song title, where the format has one
    std::string rights;  // the copyright notice, where the format has one
    std::string artist;  // the composer, where the format names one
    // Each part's name, where the format names parts: the title of a melody that has none is
    // the name of the part whose notes sound the most steps.
    std::vector<std::string> part_names;
    // Where the melody begins and ends, where rests before its first note or after its last
    // belong to it (a ringtone, a PLAY string, a tune: a loop keeps its gap); none where it
    // lasts from its first note's start to its last note's end (a MIDI file).
    std::optional<double> begin_s;
    std::optional<double> end_s;
    // What the reader chose that its user did not ask for (a repeat unrolled, chords reduced to
    // their highest note, the first of several tunes taken), a line each, without the input's
    // name.
    std::vector<std::string> choices;
};

// The shortest step an import chooses by itself.
inline constexpr std::uint16_t kShortestFittingDelayMs = 10;

// The longest step, in whole milliseconds and at least 10, at which every note, its start and
// its end put on the nearest step, keeps at least one step and its start and its length within
// half a step of what they were. Of those, the longest that keeps their starts and ends within
// half a millisecond, else within 1/32 of a step, else 1/16, 1/8 or 1/4, so that a melody
// written on a beat gets that beat and not a longer step that its few notes would still allow.
// The grid begins at the first note's start.
std::uint16_t FittingDelayMs(const std::vector<MelodyNote>& notes);

// The beat a melody is written on: the longest duration, 9.5 ms or more, of which every note's
// start (from the melody's beginning), every note's length and the melody's end are whole
// multiples within 1 % of it. None for music off any beat, or on one finer than that.
std::optional<double> BeatOf(const Melody& melody);
// Whether every note's start and length, and the melody's end, are whole multiples of
// `beat_s` within 1 % of it.
bool IsOnBeat(const Melody& melody, double beat_s);

// The steps an import lays a melody on: each `step_s` long from `origin_s`, at least until
// `end_s`, and sounded `delay_ms` each, which may differ from the step by a little (a beat of
// 37.5 ms sounds in steps of 38 ms).
struct Grid {
    double step_s = 0.1;
    double origin_s = 0.0;
    double end_s = 0.0;  // where the melody ends, if after its last note
    std::uint16_t delay_ms = 100;
};
// The grid of steps of `delay_ms` from the melody's beginning (its first note's start, where it
// does not say).
Grid GridOf(const Melody& melody, std::uint16_t delay_ms);
// The grid of a beat, in steps of the whole millisecond nearest it.
Grid BeatGrid(const Melody& melody, double beat_s);

// The speaker's tone nearest a pitch, as the song's edits choose it too.
using song::SpeakerToneOf;

struct MelodySteps {
    std::vector<std::uint16_t> tones;  // a rest as song::kRestHz
    std::size_t all = 0;               // the steps there are, of which `tones` holds the first
    int moved_up = 0;                  // notes too low for the speaker, moved up by octaves
    int dropped = 0;                   // notes too high for it, left out
    int too_short = 0;                 // notes whose start and end fall on one step, left out
    std::size_t main_part = 0;         // the part whose notes sound the most of `tones`
    int separated = 0;  // notes that end a step early, so that the same note after them is heard
    int merged = 0;     // notes of one step that sound on into the same note after them
};
// The steps of `delay_ms` from the first note's start to the last note's end, the first `most`
// of them kept: a note of a few bytes may last for days of steps. Of notes as high, the first
// in `notes` sounds.
MelodySteps StepsOf(const std::vector<MelodyNote>& notes, std::uint16_t delay_ms,
                    std::size_t most = std::numeric_limits<std::size_t>::max());
// The steps of a grid, from its origin to the last note's end or its end. Where `separate`, a
// note followed at once by the same tone ends a step early, as a rest, so that both are heard;
// a note of one step cannot, and sounds on (`merged`).
MelodySteps StepsOn(const std::vector<MelodyNote>& notes, const Grid& grid, bool separate,
                    std::size_t most = std::numeric_limits<std::size_t>::max());

}  // namespace exporter
