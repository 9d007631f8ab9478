#include "export/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/cp437.h"
#include "core/loaded_library.h"
#include "core/text_file.h"
#include "export/id3_tag.h"

namespace exporter {
namespace {

// libsndfile, and the encoders it brings (FLAC, Vorbis, Opus, MP3), are loaded at the first
// audio file written: linked, they cost every run of the window and the commands some memory.
struct Sndfile {
    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_set_string) set_string = nullptr;
    decltype(&sf_write_short) write_short = nullptr;
    decltype(&sf_error) error = nullptr;
    decltype(&sf_close) close = nullptr;
};

// The library, or none where it is not installed.
const Sndfile* LoadSndfile() {
    static const std::optional<Sndfile> loaded = []() -> std::optional<Sndfile> {
        static LoadedLibrary library("libsndfile.so.1");
        Sndfile sf;
        const bool found = library.Find("sf_open_virtual", sf.open_virtual) &&
                           library.Find("sf_set_string", sf.set_string) &&
                           library.Find("sf_write_short", sf.write_short) &&
                           library.Find("sf_error", sf.error) && library.Find("sf_close", sf.close);
        if (!found) return std::nullopt;
        return sf;
    }();
    return loaded ? &*loaded : nullptr;
}

// The file goes to the disk while the rest is rendered, so that the flush at the end, which
// makes the export safe from a power cut, has little left to wait for.
constexpr std::int64_t kSamplesBetweenWritebacks = 1 << 19;
constexpr std::size_t kRights = 3;  // of the song's texts

// Every byte the encoder writes goes through here, so that a failed or short write is known,
// with its cause, whatever the encoder makes of it (libsndfile's MP3 writer reports a short
// write as written). After a failure nothing more is written.
// An MP3's rights go into the encoder's tag as it is written (id3_tag.h); the file is then
// `grown` bytes longer than the encoder counts, and its places are told it as it counts them.
struct Sink {
    int descriptor;
    std::string_view name;
    int error = 0;
    std::string rights;  // UTF-8, for the tag; empty for none
    sf_count_t grown = 0;
};

sf_count_t Length(void* user) {
    const Sink& sink = *static_cast<Sink*>(user);
    struct stat info {};
    return ::fstat(sink.descriptor, &info) == 0 ? info.st_size - sink.grown : -1;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    const Sink& sink = *static_cast<Sink*>(user);
    const sf_count_t at =
        ::lseek(sink.descriptor, whence == SEEK_SET ? offset + sink.grown : offset, whence);
    return at < 0 ? at : at - sink.grown;
}

sf_count_t Tell(void* user) {
    const Sink& sink = *static_cast<Sink*>(user);
    const sf_count_t at = ::lseek(sink.descriptor, 0, SEEK_CUR);
    return at < 0 ? at : at - sink.grown;
}

sf_count_t Read(void* to, sf_count_t count, void* user) {
    const ssize_t got =
        ::read(static_cast<Sink*>(user)->descriptor, to, static_cast<size_t>(count));
    return got < 0 ? 0 : got;
}

sf_count_t WriteAll(Sink& sink, const char* from, sf_count_t count) {
    sf_count_t done = 0;
    while (sink.error == 0 && done < count) {
        if ((sink.error = AskFileFault("write", sink.name)) != 0) break;
        const ssize_t put =
            ::write(sink.descriptor, from + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) sink.error = put == 0 ? ENOSPC : errno;
        if (put > 0) done += put;
    }
    return done;
}

sf_count_t Write(const void* from, sf_count_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const auto* bytes = static_cast<const char*>(from);
    // The encoder writes its whole tag first, at the start.
    if (!sink.rights.empty() && Tell(user) == 0) {
        const auto grown =
            WithCopyright(std::string_view(bytes, static_cast<std::size_t>(count)), sink.rights);
        sink.rights.clear();
        if (grown) {
            const auto tag = static_cast<sf_count_t>(grown->tag.size());
            if (WriteAll(sink, grown->tag.data(), tag) != tag) return 0;
            const auto was = static_cast<sf_count_t>(grown->was_size);
            sink.grown = tag - was;
            return was + WriteAll(sink, bytes + was, count - was);
        }
    }
    return WriteAll(sink, bytes, count);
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
void SetTags(const Sndfile& sf, SNDFILE* file, const song::Song& song) {
    constexpr std::array<int, song::kInfoTexts> kTags{
        SF_STR_ARTIST, SF_STR_TITLE, SF_STR_DATE, SF_STR_COPYRIGHT, SF_STR_GENRE, SF_STR_COMMENT};
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        const std::string_view text = song.info[i].view();
        if (text.find_first_not_of(" -") == std::string_view::npos) continue;
        sf.set_string(file, kTags[i], Cp437ToUtf8(text).c_str());
    }
}

// The write's failure: the system's error where a write failed, else what failed.
Failure Cause(const Sink& sink, std::string_view failed) {
    if (sink.error != 0) return FileFailure("write", sink.name, sink.error);
    return {0, "write " + std::string(sink.name), std::string(failed), false};
}

// The encoder on a thread of its own, fed the rendered blocks through a short queue: FLAC,
// Vorbis and MP3 take about as long to encode a song as the synth takes to render it, and the
// two halves of an export then run side by side. Everything the encoder writes is done on its
// thread; the sink's error is read only after Finish.
class EncoderThread {
public:
    EncoderThread(const Sndfile& sf, SNDFILE* file, const Sink& sink)
        : sf_(sf), file_(file), sink_(sink), thread_([this] { Encode(); }) {}
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;
    ~EncoderThread() { static_cast<void>(Finish()); }

    // A copy of the block, queued; false once the encoder has failed.
    bool Put(const std::int16_t* samples, std::size_t count) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return failed_ || queued_.size() < kQueuedBlocks; });
        if (failed_) return false;
        std::vector<std::int16_t> block;
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        block.assign(samples, samples + count);
        queued_.push_back(std::move(block));
        changed_.notify_all();
        return true;
    }

    // Waits for the queue to be written; true when every block was.
    bool Finish() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ending_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        return !failed_;
    }

private:
    static constexpr std::size_t kQueuedBlocks = 2;

    void Encode() {
        for (;;) {
            std::vector<std::int16_t> block;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [this] { return ending_ || !queued_.empty(); });
                if (queued_.empty()) return;
                block = std::move(queued_.front());
                queued_.pop_front();
            }
            const auto wanted = static_cast<sf_count_t>(block.size());
            const bool written = sf_.write_short(file_, block.data(), wanted) == wanted &&
                                 sink_.error == 0 && sf_.error(file_) == SF_ERR_NO_ERROR;
            std::lock_guard<std::mutex> hold(lock_);
            spare_.push_back(std::move(block));
            if (!written) {
                failed_ = true;
                queued_.clear();
            }
            changed_.notify_all();
            if (failed_) return;
        }
    }

    const Sndfile& sf_;
    SNDFILE* file_;
    const Sink& sink_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<std::int16_t>> queued_;
    std::vector<std::vector<std::int16_t>> spare_;
    bool ending_ = false;
    bool failed_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

bool NeedsRf64(const song::Song& song, int rate_hz) {
    constexpr std::int64_t kBytesPerSample = 2;
    return kBytesPerSample * SongSamples(song::PlaybackSteps(song), rate_hz) > kLargestWavDataBytes;
}

Status WriteAudio(int descriptor, std::string_view name, const Format& format,
                  const song::Song& song, int rate_hz,
                  const std::function<bool(std::int64_t samples_done)>& keep_going) {
    const Sndfile* sf = LoadSndfile();
    if (sf == nullptr) {
        return Failure{0, "write " + std::string(name),
                       "an audio file needs libsndfile (libsndfile.so.1), which is not installed",
                       false};
    }
    const song::SongSteps steps = song::PlaybackSteps(song);
    Sink sink{descriptor, name, 0, {}, 0};
    if (format.name == "mp3" &&
        song.info[kRights].view().find_first_not_of(" -") != std::string_view::npos) {
        sink.rights = Cp437ToUtf8(song.info[kRights].view());
    }
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    info.samplerate = rate_hz;
    info.channels = 1;
    info.format = SndfileFormat(format, song, rate_hz);
    SNDFILE* file = sf->open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr) return Cause(sink, "the encoder does not start");
    SetTags(*sf, file, song);
    std::int64_t done = 0;
    std::int64_t written_back = 0;
    bool failed = false;
    EncoderThread encoder(*sf, file, sink);
    const bool rendered =
        RenderSong(steps, rate_hz, [&](const std::int16_t* samples, std::size_t count) {
            if (!encoder.Put(samples, count)) {
                failed = true;
                return false;
            }
            done += static_cast<std::int64_t>(count);
            if (done - written_back >= kSamplesBetweenWritebacks) {
                ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
                written_back = done;
            }
            return keep_going(done);
        });
    failed = !encoder.Finish() || failed;
    // Closing writes what the encoder still holds and the header's sizes.
    const bool closed = sf->close(file) == 0 && sink.error == 0;
    if (failed) return Cause(sink, "the encoder failed");
    if (!rendered) return Cause(sink, "stopped");
    if (!closed) return Cause(sink, "the encoder failed to finish the file");
    return Done{};
}

}  // namespace exporter
