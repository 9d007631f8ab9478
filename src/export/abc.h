// ABC notation, the text that thousands of folk tunes are kept in: a file of tunes, each from
// its X: line to a blank line, a header of fields ending in K:, then the music.
//
// What is read: the title (the first T:) and the composer (C:, as the artist); M: (C, C|,
// none, fractions), L: (1/16 below a meter of 3/4 where it is not given, else 1/8), Q: (1/4=120,
// C=120 in unit lengths, a bare number of quarters; 1/4=120 where none), K: with every mode,
// HP and none, and accidentals added to it; those fields among the notes too, on their own
// lines or inline ([K:D]); notes with accidentals that last to the bar line (for the same
// letter in the same octave, and over a tie), microtones (^/, _3/4), octaves (, ' and lower
// case), lengths (2 /2 / // 3/2), broken rhythm (> < >> <<), rests z and x, Z and X of whole
// bars, ties, tuplets ((3 and (p:q:r), repeats and endings (abc_play.h), the order of parts
// that P: gives in the header, chords as their highest note, the first note's length, voices
// (V:, each a part sounding with the others), and overlays (&). Passed over: annotations and chord
// symbols ("Am"), decorations (!trill!, ~ . T H and the other letters), grace notes, slurs, lyrics
// and the other fields, comments and directives (%, %%), continuations (\). The melody begins at
// the tune's start and ends at its end, so that a rest before the first note or after the last
// belongs to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "export/import.h"
#include "export/melody.h"

namespace exporter {

// The tune that `options.tune` names (its number from 1 or its title), else the first; all its
// voices, or the one `options.part` names (its number from 1 among those with notes, or its
// name). Each choice made for the user is a line of `choices`: the first of several tunes
// taken, voices sounding together, repeats unrolled, chords reduced, grace notes left out.
// A failure, at the line and column where the tune breaks and saying what was expected there,
// for a tune that is no ABC (a header without K:, a character out of place among the notes).
Result<Melody> ReadAbc(std::string_view text, const ImportOptions& options);

// The tunes of a file, a line each: "1 Speed the Plough: 112 notes, D4 to B5", and where a
// tune breaks, where and why.
Result<std::vector<std::string>> ListAbc(std::string_view text);

}  // namespace exporter
