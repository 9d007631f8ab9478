// Ringtone strings (RTTTL): `name:d=4,o=6,b=63:8c#6,4p,a.`, a name, the defaults of duration,
// octave and beats a minute, and the notes. Pitches are numbered as in Nokia's RTTTL format
// text: octave 4 holds A = 440 Hz, and the format's own octaves are 4 to 7; a beat is a
// quarter note.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "export/keys.h"
#include "export/melody.h"
#include "song/song.h"

namespace exporter {

// The default octave of a ringtone that gives no `o=`. The published RTTTL grammars (John
// Mostelo's of 1998 and Nokia's format text after it) say 6; the revised grammar that
// renumbers nothing but changes the defaults says 4. Both count octaves with A4 = 440 Hz
// here (the 1998 grammar called that octave 5: its default meant A = 880 Hz).
struct RtttlOptions {
    bool revised_default_octave = false;  // 4 rather than 6
    std::optional<std::string> tune;      // of a collection: its number from 1, or its name
};
inline constexpr int kOriginalDefaultOctave = 6;
inline constexpr int kRevisedDefaultOctave = 4;

// The name goes to `title`. Whitespace and case do not matter (the name keeps its inner
// spaces); durations 1 to 32, octaves 0 to 9, any whole tempo from 1 to 999999, `h` for b, a dot
// before or after the octave, controls (`b=120`) among the notes, unknown controls ignored. A
// failure, at the line and column where it breaks and saying what was expected there, for a
// text that is none.
// A collection, one ringtone a line (a long one may go on over lines without a ':'), gives the
// one `tune` picks, else the first, and says so.
Result<Melody> ReadRtttl(std::string_view text, const RtttlOptions& options);
// The ringtones of a text, a line each: "2 Smurfs: 40 notes, C5 to G6".
Result<std::vector<std::string>> ListRtttl(std::string_view text);

// The song on the grid of its delay. `b` (from the tempos the format lists) and the step's
// note value are chosen so that one step is a note value, plain or dotted, where one is, else
// the nearest; runs of one key (and the steps of 18 Hz or less after them) are one note where a
// note value holds them, several otherwise; notes outside octaves 4 to 7 move by octaves into
// them; `d` and `o` are those that make the text shortest. A dot goes before the octave
// (`8c.6`), as in the format's own example and as most players read it. The name is the song
// title's printable ASCII without ':' and ',', at most 10 characters, or "Vrandolk".
//
// The grid on which reading gives the song back: a delay of a note value at a listed tempo,
// delay_ms * b * n = 240000 (plain, n 1 to 32) or 360000 (dotted) (15, 25, 30, 45, 50, 60, 75,
// 90, 100, 120, 125, 150, 180, 200, 225, 240, 250, 300 ms and more up to 14400), and tones
// that are rests (song::kRestHz) or the speaker tones of keys C4 to B7 (SpeakerToneOf of the
// key's Hz), the first and the last a key (a melody starts and ends with a note). Then
// StepsOf(read notes, delay_ms) gives the tones back, and FittingDelayMs(read notes) the same
// tone at every moment.
WrittenText WriteRtttl(const song::Song& song);

}  // namespace exporter
