// The sentences that announce what the screen shows as it changes, for people who cannot see
// it: each made from the values it tells and nothing else. A voice and the page say the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text.h"
#include "screen/language.h"
#include "song/song.h"

namespace sentence {

// English unless a language was chosen (the command line's --lang, the page's bar): the
// sentences follow the screen's language only when it was asked for.
void SetLanguage(screen::Language language);
screen::Language CurrentLanguage();

enum class PlaybackEnd { Finished, Stopped };
enum class SaveFailure { NoWorkingFile, SongUnwritable };
enum class LoadFailure { SongUnreadable, WorkingFileUnwritable };

std::string PitchStep(std::uint16_t hz);
std::string Delay(std::uint16_t ms);
// The readout a played tone leaves.
std::string Frequency(std::uint16_t hz);

// Field n: 1 the file name, 2 to 7 the song's texts; `limit` characters at most.
std::string EditStarts(std::uint8_t n, std::size_t limit);
std::string EditEnds(std::uint8_t n, const Text& text);

std::string RecordingStarts();
std::string RecordingEnds(int tones);
std::string PlaybackStarts();
std::string PlaybackEnds(PlaybackEnd how);

std::string Saved(const Text& song_file);
// The song's texts and delay as loaded.
std::string Loaded(const Text& song_file, int tones, const song::Song& song);
std::string LoadFails(const Text& song_file, LoadFailure why);

// The ends: Esc or the window closed, no screen at the start, and a disk error.
std::string Ended();
std::string NoScreen();
std::string RecordingFails(const Text& working_file);
std::string SaveFails(const Text& song_file, SaveFailure why);

}  // namespace sentence
