#include "export/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/cp437.h"
#include "core/text_file.h"

namespace exporter {
namespace {

// The file goes to the disk while the rest is rendered, so that the flush at the end, which
// makes the export safe from a power cut, has little left to wait for.
constexpr std::int64_t kSamplesBetweenWritebacks = 1 << 19;

// Every byte the encoder writes goes through here, so that a failed or short write is known,
// with its cause, whatever the encoder makes of it (libsndfile's MP3 writer reports a short
// write as written). After a failure nothing more is written.
struct Sink {
    int descriptor;
    std::string_view name;
    int error = 0;
};

sf_count_t Length(void* user) {
    struct stat info {};
    return ::fstat(static_cast<Sink*>(user)->descriptor, &info) == 0 ? info.st_size : -1;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    return ::lseek(static_cast<Sink*>(user)->descriptor, offset, whence);
}

sf_count_t Tell(void* user) { return ::lseek(static_cast<Sink*>(user)->descriptor, 0, SEEK_CUR); }

sf_count_t Read(void* to, sf_count_t count, void* user) {
    const ssize_t got =
        ::read(static_cast<Sink*>(user)->descriptor, to, static_cast<size_t>(count));
    return got < 0 ? 0 : got;
}

sf_count_t Write(const void* from, sf_count_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    sf_count_t done = 0;
    while (sink.error == 0 && done < count) {
        if ((sink.error = AskFileFault("write", sink.name)) != 0) break;
        const ssize_t put = ::write(sink.descriptor, static_cast<const char*>(from) + done,
                                    static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) sink.error = put == 0 ? ENOSPC : errno;
        if (put > 0) done += put;
    }
    return done;
}

// How libsndfile writes each audio format of the table; a WAV too long for its sizes is RF64.
struct Encoding {
    std::string_view format;
    int sndfile;
};
constexpr std::array<Encoding, 4> kEncodings{{{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                              {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                              {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                              {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}}};

int SndfileFormat(const Format& format, const song::Song& song, int rate_hz) {
    if (format.name == "wav" && NeedsRf64(song, rate_hz)) return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    for (const Encoding& encoding : kEncodings) {
        if (encoding.format == format.name) return encoding.sndfile;
    }
    return 0;  // none: libsndfile refuses to start
}

// The song's texts as the file's tags, in UTF-8; a blank one, written "-", is none.
void SetTags(SNDFILE* file, const song::Song& song) {
    constexpr std::array<int, song::kInfoTexts> kTags{
        SF_STR_ARTIST, SF_STR_TITLE, SF_STR_DATE, SF_STR_COPYRIGHT, SF_STR_GENRE, SF_STR_COMMENT};
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        const std::string_view text = song.info[i].view();
        if (text.find_first_not_of(" -") == std::string_view::npos) continue;
        sf_set_string(file, kTags[i], Cp437ToUtf8(text).c_str());
    }
}

// The write's failure: the system's error where a write failed, else what failed.
Failure Cause(const Sink& sink, std::string_view failed) {
    if (sink.error != 0) return FileFailure("write", sink.name, sink.error);
    return {0, "write " + std::string(sink.name), std::string(failed), false};
}

}  // namespace

bool NeedsRf64(const song::Song& song, int rate_hz) {
    constexpr std::int64_t kBytesPerSample = 2;
    return kBytesPerSample * SongSamples(song::PlaybackSteps(song), rate_hz) > kLargestWavDataBytes;
}

Status WriteAudio(int descriptor, std::string_view name, const Format& format,
                  const song::Song& song, int rate_hz,
                  const std::function<bool(std::int64_t samples_done)>& keep_going) {
    const song::SongSteps steps = song::PlaybackSteps(song);
    Sink sink{descriptor, name};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    info.samplerate = rate_hz;
    info.channels = 1;
    info.format = SndfileFormat(format, song, rate_hz);
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr) return Cause(sink, "the encoder does not start");
    SetTags(file, song);
    std::int64_t done = 0;
    std::int64_t written_back = 0;
    bool failed = false;
    const bool rendered =
        RenderSong(steps, rate_hz, [&](const std::int16_t* samples, std::size_t count) {
            const auto wanted = static_cast<sf_count_t>(count);
            if (sf_write_short(file, samples, wanted) != wanted || sink.error != 0 ||
                sf_error(file) != SF_ERR_NO_ERROR) {
                failed = true;
                return false;
            }
            done += wanted;
            if (done - written_back >= kSamplesBetweenWritebacks) {
                ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
                written_back = done;
            }
            return keep_going(done);
        });
    // Closing writes what the encoder still holds and the header's sizes.
    const bool closed = sf_close(file) == 0 && sink.error == 0;
    if (failed) return Cause(sink, "the encoder failed");
    if (!rendered) return Cause(sink, "stopped");
    if (!closed) return Cause(sink, "the encoder failed to finish the file");
    return Done{};
}

}  // namespace exporter
