// MusicXML scores, as notation programs export them, read into a melody: one part's notes in
// seconds, as the score plays them.
//
// What it reads:
// - score-partwise documents (.musicxml, .xml), in UTF-8 or UTF-16, and compressed ones
//   (.mxl: a zip archive whose META-INF/container.xml names the score); score-timewise is
//   refused. Nothing but the input is read: a DOCTYPE may name its DTD, which is not fetched,
//   and one that declares entities is refused;
// - one part, --part's (its number from 1 or its part-name), else the first; every note of
//   it, chords and voices and staves alike (the import sounds the highest);
// - durations in the divisions of their moment (which may change), <backup> and <forward>,
//   rests, a rest at the start and at the end kept; ties (<tie> or <tied>) as one note: two
//   notes of a key where one ends and the other starts, where either says so (the note before
//   a second ending is tied to what the first ending begins with, and a player ties it to the
//   second's too);
// - the pitch with its alter, microtones too, sounding as the part's <transpose> says;
// - the tempo of <sound tempo>, else of a <metronome> mark, wherever they are and in any part;
//   120 quarters a minute until the first;
// - repeats (<repeat>, times="N"; one without its start goes back to after the repeat before
//   it, else to the beginning) and endings (<ending number="1, 2">: the repeat plays a third
//   time) played as written, and the jumps of <sound>: da capo, dal segno, to coda and fine,
//   each taken once, a repeat after them played once with its last ending;
// - grace notes, cue notes and unpitched (percussion) notes are left out;
// - at most 1000 parts, 100000 measures played and a million notes a part, so that a few bytes
//   cannot claim gigabytes.
// The title is the work-title, else the movement-title; the artist the composer (<creator
// type="composer">); the rights the first <rights>. Every choice the reader made itself is a
// line of the melody's choices.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "export/import.h"
#include "export/melody.h"

namespace exporter {

// The melody of the part options.part names, of a score or a compressed score. A failure, at
// the line and column where the document broke and saying what was expected there, for an
// input that is no score this reads; of a compressed score, the archive's file in its message.
// The browser's build has no reader of scores: it fails, saying that the command line reads
// them.
Result<Melody> ReadMusicXml(std::string_view bytes, const ImportOptions& options);

// The parts of a score, a line each: "2: Violin II (161 notes, G3 to A5)".
Result<std::vector<std::string>> ListMusicXml(std::string_view bytes);

}  // namespace exporter
