// Standard MIDI Files read into a melody: every note that sounds, with its exact times in
// seconds and its exact pitch in Hz.
//
// Written by hand rather than on a MIDI library such as libportsmf: the same reader goes into
// the browser's build, which cannot link a native library, and a damaged file must be reported
// by the byte where it breaks.
//
// What it reads:
// - formats 0 and 1 (format 2, sequences independent of one another, is refused); chunks of
//   other types are skipped, and so is whatever follows the tracks the header counts;
// - time in ticks per quarter note under the tempo map of all tracks together (500000 us a
//   quarter until the first tempo event), or in SMPTE frames, where tempo events mean nothing;
// - running status, which meta and system exclusive events cancel;
// - notes from a note on (velocity above 0) to the note off of their channel and key; a second
//   note on of a sounding key ends it and starts it again; a note still on at the end of its
//   track ends there; a note of no length is none; the drums (channel 10) are left out;
// - the pitch bend of a note's channel times its bend range (RPN 0, 2 semitones until set);
//   where either changes while a note sounds, the note is split there, one melody note per
//   stretch of one pitch. Reset All Controllers centres the bend; All Sound Off and All Notes
//   Off end the channel's notes; the sustain pedal is not applied (the melody as written);
// - each track keeps its own channels: a bend in one track does not reach another's notes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "export/melody.h"

namespace exporter {

// A file of more notes than this is refused, so that a few bytes cannot claim gigabytes (each
// bend can split every sounding note of its channel).
inline constexpr std::size_t kMostMidiNotes = 1'000'000;

struct MidiReadOptions {
    // Take only the notes of this track (1 = the first); the tempo still comes from all.
    std::optional<int> track;
    // Take only the notes of this channel (1 to 16), the drums too where they are asked for.
    std::optional<int> channel;
};

// The melody of a file: its notes in order of their starts, each of its track's part (0 the
// first); the title is the name of the first track, or of the chosen one, the part names each
// track's name (empty where it has none), and the rights the first copyright notice anywhere,
// all as their bytes are, less trailing NULs and white space. A failure, at the byte where it
// breaks (broken_input.h), where the file is not one this reads; a track number the file does
// not have is broken at the header's count of tracks (byte 10).
Result<Melody> ReadMidi(std::string_view bytes, const MidiReadOptions& options);
// The tracks and the channels that sound notes, a line each: "track 2 Melodie: 24 notes, C4 to
// G5", "channel 1: 24 notes, C4 to G5".
Result<std::vector<std::string>> ListMidi(std::string_view bytes);

}  // namespace exporter
