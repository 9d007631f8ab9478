// The song file: six information lines, the playback delay, then one frequency per line. The
// working file and the saved ".raw" songs share it; a file is read line by line by position.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "core/text_file.h"

// Writers; every line ends with CR LF and a failed write ends the program.
void WriteSongLine(TextFileHandle& file, const Text& text);
// Lines 1 to 7: InfoFields 2 to 7 ("-" for a blank one) and PlaybackDelay.
void WriteSongHeader(TextFileHandle& file);
void WriteToneLine(TextFileHandle& file, std::uint16_t hz);

// Reads one line, its first 255 characters, into app.LineBuffer. A line ends at CR (an LF
// directly after it belongs to the line end), at character 26 or at the end of the file.
void ReadSongLine(TextFileHandle& file);
// No character is left, or the next one is 26, which ends the file for every reader.
bool AtSongEnd(TextFileHandle& file);

// The load: lines 1 to 6 are fields 2 to 7, line 7 the delay, later lines tones. True when the
// line was a tone, which is then in app.CurrentFrequency.
bool ApplySongLine(int line_number, const Text& text);
// A load takes this many tones at most (the tone graph's columns); the rest of a longer song
// is not read.
inline constexpr int kLoadToneLimit = 556;
// The load's reading: each line of the song, while there is one and the tones are fewer than
// the limit, is read into app.LineBuffer, applied, and handed to `take_line`.
void ReadSongToLoad(TextFileHandle& song, void (*take_line)(bool tone));

// Playback: the header is passed over, then each tone is read as the first word of its line.
void SkipSongHeader(TextFileHandle& file);
std::uint16_t ReadTone(TextFileHandle& file);

// Decimal or "$" hexadecimal, after leading blanks, with an optional sign; the low 16 bits of
// the 32-bit value, or 0 when the text is not a number.
std::uint16_t ParseNumber(const Text& text);
