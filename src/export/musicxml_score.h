// The inside of the MusicXML reader (musicxml.h): a score's measures as they are written, each
// part's notes in quarters from its measure's start, and what every part's measure of one
// number shares (its length, tempo marks, repeats and jumps); then the order the measures play
// in and each part's notes on that timeline.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/result.h"

namespace exporter::musicxml {

// The document as parsed, UTF-8, to name where it broke.
struct Source {
    std::string_view text;
    bool converted = false;  // from UTF-16: its places count characters
    std::string archived;    // the name of the score in its archive, or empty

    Failure At(std::size_t offset, std::string_view expected) const;
    Failure At(pugi::xml_node node, std::string_view expected) const;
};

struct Note {
    double at_q = 0;  // quarters from its measure's start
    double length_q = 0;
    double key = 0;  // MIDI's numbers, bent by a fraction
    bool tie_start = false;
    bool tie_stop = false;
};

struct Tempo {
    double at_q = 0;
    double quarters_per_minute = 0;
};

// What a measure of every part shares.
struct Bar {
    double length_q = 0;  // its longest part's
    std::vector<Tempo> tempos;
    bool forward = false;    // a repeat starts here
    int backward_times = 0;  // a repeat ends here and plays this many times; 0 for none
    // The numbers of the ending this measure lies in, empty for none; an ending by the index of
    // its first measure, and whether this measure is its last.
    std::vector<int> ending;
    std::size_t ending_first = 0;
    bool ending_last = false;
    // Jumps: the marks it carries at its start, and where its end goes.
    std::string segno;
    std::string coda;
    bool fine = false;
    bool da_capo = false;
    std::string dal_segno;
    std::string to_coda;
};

// One part's notes, a list a measure, and what it left out or sounds together.
struct Part {
    std::string name;
    std::vector<std::vector<Note>> measures;
    int grace = 0;
    int cue = 0;
    int unpitched = 0;
    int chords = 0;  // notes struck together
    std::set<std::string> voices;
};

struct Score {
    std::vector<Bar> bars;
    std::vector<Part> parts;
};

// The parts and bars of <score-partwise>, and the name of each part from the part list.
Result<Score> ReadScore(pugi::xml_node root, const Source& source);

// A score as it plays: the measures in their order, from the repeats and jumps.
struct Played {
    std::vector<std::size_t> order;  // indexes of bars
    int jumps = 0;                   // da capo, dal segno and to coda taken
};
Result<Played> PlayOrder(const std::vector<Bar>& bars);

struct TimedNote {
    double start_s = 0;
    double end_s = 0;
    double key = 0;
};
struct Timed {
    std::vector<TimedNote> notes;  // ties joined
    double end_s = 0;              // the last measure's end
    bool tempo_marked = false;
};
// A part's notes on the score's timeline, in seconds by the tempo marks of every part.
Result<Timed> TimedPart(const Score& score, std::size_t part, const Played& played);

}  // namespace exporter::musicxml
