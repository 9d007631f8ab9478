// PLAY strings, as the PLAY statement of GW-BASIC and QBasic takes them: `T150L16MLO4CDE8`.
//
// The conventions, from the GW-BASIC User's Guide and QBasic's help on PLAY: T is quarter
// notes a minute (32 to 255, 120 at first), L the length of a note as a fraction of a whole
// (1 to 64, 4 at first), O the octave (0 to 6, 4 at first; each runs from C to B, and octave 3
// begins with middle C, C4 = 261.63 Hz, so O4 A is 880 Hz); `<` and `>` go down and up one
// octave and stop at 0 and 6. N n plays note n of the 84 from O0 C (N1) to O6 B (N84), N0 a
// rest, so middle C is N37. Each dot after a note or pause adds half of what the last one
// added. MN (the first) sounds 7/8 of each note, ML all of it, MS 3/4; MF and MB change
// nothing here. A sharp or flat names a black key only.
#pragma once

#include <optional>
#include <string_view>

#include "core/result.h"
#include "export/keys.h"
#include "export/melody.h"
#include "song/song.h"

namespace exporter {

// Spaces (and other whitespace) and case do not matter; a value out of its range, a command
// BASIC does not know, or a variable (`=`, X) is refused: a failure at the line and column where
// it breaks, saying what was expected there.
Result<Melody> ReadPlayString(std::string_view text);

// The song on the grid of its delay, ML so that notes sound their whole length. T and the
// step's length are chosen so that one step is a note value, plain or dotted, where one is,
// else the nearest; L is the commonest length among the notes; runs of one key (and the
// steps of 18 Hz or less after them) are one note where a length with up to three dots holds
// them, several otherwise; notes outside O0 C to O6 B move by octaves into them.
//
// The grid on which reading gives the song back: a delay of a note value at a tempo BASIC
// takes, delay_ms * T * n = 240000 (plain) or 360000 (dotted), T 32 to 255 and n 1 to 64 (15,
// 16, 20, 24, 25, 30, 32, 36, 40, 45, 48, 50, 60, 64, 72, 75, 80, 90, 96, 100, 120, 125 ms and
// more up to 11250), and tones that are rests (song::kRestHz) or the speaker tones of keys
// O0 C to O6 B (SpeakerToneOf of the key's Hz), the first and the last a key. Then
// StepsOf(read notes, delay_ms) gives the tones back, and FittingDelayMs(read notes) the same
// tone at every moment.
WrittenText WritePlayString(const song::Song& song);

}  // namespace exporter
