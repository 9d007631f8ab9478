// Writes the rendered song as an audio file through libsndfile: 16-bit PCM WAV (RF64 when it
// is too long for a WAV), FLAC, Ogg Vorbis or MP3, mono, with the song's texts as its tags.
#pragma once

#include <functional>
#include <string_view>

#include "core/result.h"
#include "export/formats.h"
#include "export/render.h"
#include "song/song.h"

namespace exporter {

// The data of a WAV file must stay below 4 GiB: its sizes are 32-bit.
inline constexpr std::int64_t kLargestWavDataBytes = 0xFFFFFFFFLL - 1024;
// A WAV of the song would pass that: it is written as RF64, whose sizes are 64-bit.
bool NeedsRf64(const song::Song& song, int rate_hz);

// Streams the song into the open descriptor, a block at a time, so memory stays flat however
// long it is, in `format`, one of the audio formats. `keep_going` gets the samples written so
// far and may say stop. A failure of the write, with the system's error number where a write
// failed and else what failed as its message, or when stopped. `name` is the file's, for the
// file layer's test hook, which every write asks.
Status WriteAudio(int descriptor, std::string_view name, const Format& format,
                  const song::Song& song, int rate_hz,
                  const std::function<bool(std::int64_t samples_done)>& keep_going);

}  // namespace exporter
