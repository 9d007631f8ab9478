// One ABC tune as written: each voice's notes, bar lines and tempo changes in their written
// order, every length in whole notes, every pitch a key. What its text says note by note is
// settled here (the key, the accidentals, lengths, tuplets, broken rhythm, chords); what the
// notes sound as in time, repeats played out, is abc_play's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"

namespace exporter::abc {

// A note, a chord (its highest note) or a rest.
struct Note {
    double length = 0;          // in whole notes
    std::optional<double> key;  // MIDI's numbering, a microtone a fraction; none for a rest
    bool tied = false;          // into the next note, where that is the same key
};

struct Bar {
    bool repeat_end = false;    // :|
    bool repeat_start = false;  // |:
    bool closes = false;        // || or |]: an ending goes no further
    // The endings that start here, bit n - 1 for ending n: [1, |2, :|2, [1,3, [1-3.
    std::uint64_t endings = 0;
};

// Q: in the music: from here on, for every voice.
struct Tempo {
    double whole_s = 2.0;  // the seconds a whole note lasts
};

// &: the notes after it sound from the start of the bar, over those before it.
struct Overlay {};

// P: in the music: the part of that letter starts here.
struct Part {
    char label = 'A';
};

using Item = std::variant<Note, Bar, Tempo, Overlay, Part>;

struct Voice {
    std::string name;  // its name in V:, else its id; empty for the voice of a tune without V:
    std::vector<Item> items;
};

struct Tune {
    std::string title;     // the first T:
    std::string composer;  // the first C:
    std::vector<Voice> voices;
    double whole_s = 2.0;         // the seconds a whole note lasts at the start: Q:, or 1/4=120
    std::size_t chords = 0;       // of more than one note, each now its highest
    std::size_t grace_notes = 0;  // left out
    std::string part_order;       // P: in the header: the parts played after what precedes them
};

// The highest ending number a bar takes.
inline constexpr int kMostEndings = 64;

// The tune whose text runs from `begin` (its X: line, or its first field where the input has no
// X:) to `end`, of the whole input `text`, where its failures lie.
Result<Tune> ReadTune(std::string_view text, std::size_t begin, std::size_t end);

}  // namespace exporter::abc
