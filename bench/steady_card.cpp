// A sound card for machines without one: an ALSA playback device (an ioplug module) that takes
// samples at exactly its rate on the steady clock, with a period interrupt from a timer, and
// discards them. SDL's disk and dummy drivers pace themselves in whole milliseconds, and a
// PulseAudio null sink runs 0.1 % fast at small buffers; this one is what a card is meant to be.
// A starved card underruns as real ones do; with STEADY_CARD_LOG=FILE it adds a line to FILE
// when closed, "underruns N stops M": N times it ran dry in the middle of sound (a click on a
// real card), M times after a stretch of silence (inaudible: a player that lets the card stop
// while it has nothing to play). With STEADY_CARD_CAPTURE=FILE it is also a capture device of what
// it played: the first channel's samples go to FILE.s16 and FILE gets, on the card's clock, when
// each run of playing began and at which sample, and when it ran dry, so that every sample's
// moment of play-out is known (see bench/playout.py). Several opens in one process append.
// Options in the ALSA configuration: `ppm` makes it run that much fast (or slow, below 0), as a
// real card's crystal does.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// What the card played, kept in memory while it runs: file writes in the player's thread
// would be the very stalls the card is there to show.
struct Capture {
    // Eleven minutes of sound; beyond that the samples are dropped and the file says so.
    static constexpr std::size_t kMaxFrames = std::size_t{48000} * 660;
    struct Mark {
        const char* kind;  // "start" (a run of playing begins), "dry" (an underrun), "close"
        std::int64_t ns;
        std::uint64_t frame;  // counted from the first frame this card was given
    };
    const char* path = nullptr;
    std::vector<std::int16_t> samples;
    std::vector<Mark> marks;
    std::uint64_t frames = 0;     // given, kept or not
    std::uint64_t run_first = 0;  // the frame the next run starts with
};

// Running dry after this many frames of silence is no click.
constexpr std::uint64_t kSilentFrames = 64;
constexpr std::int16_t kSilentLevel = 2;

struct Card {
    snd_pcm_ioplug_t io{};
    int timer_fd = -1;
    bool running = false;
    std::int64_t start_ns = 0;
    double ppm = 0.0;
    long underruns = 0;
    long stops = 0;
    // Frames given so far, and where the last sound (not silence) among them ended.
    std::uint64_t given = 0;
    std::uint64_t sound_end = 0;
    Capture capture;
};

Card& Of(snd_pcm_ioplug_t* io) { return *static_cast<Card*>(io->private_data); }

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

double FramesPerNs(const Card& card) { return card.io.rate * (1.0 + card.ppm * 1e-6) / 1e9; }

timespec Timespec(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

void Mark(Card& card, const char* kind, std::int64_t ns, std::uint64_t frame) {
    if (card.capture.path != nullptr) card.capture.marks.push_back({kind, ns, frame});
}

int Start(snd_pcm_ioplug_t* io) {
    Card& card = Of(io);
    card.start_ns = NowNs();
    card.running = true;
    Mark(card, "start", card.start_ns, card.capture.run_first);
    // Each interrupt comes when a whole period has been taken (rounded up, so never before).
    const auto period_ns = static_cast<std::int64_t>(
        std::ceil(static_cast<double>(io->period_size) / FramesPerNs(card)));
    itimerspec every{Timespec(period_ns), Timespec(card.start_ns + period_ns)};
    return timerfd_settime(card.timer_fd, TFD_TIMER_ABSTIME, &every, nullptr) == 0 ? 0 : -errno;
}

int Stop(snd_pcm_ioplug_t* io) {
    Card& card = Of(io);
    card.running = false;
    itimerspec never{};
    timerfd_settime(card.timer_fd, 0, &never, nullptr);
    return 0;
}

// After an underrun, until the next write starts it again.
int Prepare(snd_pcm_ioplug_t* io) {
    Card& card = Of(io);
    card.capture.run_first = card.capture.frames;
    return Stop(io);
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    Card& card = Of(io);
    if (!card.running) return 0;
    const auto taken = static_cast<snd_pcm_uframes_t>(static_cast<double>(NowNs() - card.start_ns) *
                                                      FramesPerNs(card));
    // Past what was written the card has nothing to play: an underrun. It stops there until
    // prepared and started again.
    if (taken > io->appl_ptr) {
        const bool silent = card.given - card.sound_end >= kSilentFrames;
        ++(silent ? card.stops : card.underruns);
        Mark(card, silent ? "stop" : "dry",
             card.start_ns + static_cast<std::int64_t>(io->appl_ptr / FramesPerNs(card)),
             card.capture.run_first + io->appl_ptr);
        Stop(io);
        return -EPIPE;
    }
    return static_cast<snd_pcm_sframes_t>(taken % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    Card& card = Of(io);
    Capture& capture = card.capture;
    const auto* base = static_cast<const std::uint8_t*>(areas[0].addr);
    for (snd_pcm_uframes_t i = 0; i < size; ++i) {
        const std::size_t bit = areas[0].first + (offset + i) * areas[0].step;
        std::int16_t sample;
        std::memcpy(&sample, base + bit / 8, sizeof sample);
        if (sample > kSilentLevel || sample < -kSilentLevel) card.sound_end = card.given + i + 1;
        if (capture.path != nullptr && capture.samples.size() < capture.samples.capacity()) {
            capture.samples.push_back(sample);
        }
    }
    card.given += size;
    capture.frames += size;
    return static_cast<snd_pcm_sframes_t>(size);
}

int PollRevents(snd_pcm_ioplug_t* io, pollfd* fds, unsigned int count, unsigned short* revents) {
    std::uint64_t ticks = 0;
    const bool ticked = read(Of(io).timer_fd, &ticks, sizeof ticks) == sizeof ticks;
    *revents = count > 0 && (fds[0].revents & POLLIN) != 0 && ticked ? POLLOUT : 0;
    return 0;
}

// Appends this card's samples to FILE.s16 and its marks, on the file's count of frames, to FILE.
void WriteCapture(const Card& card) {
    const Capture& capture = card.capture;
    const std::string samples_path = std::string(capture.path) + ".s16";
    std::FILE* samples = std::fopen(samples_path.c_str(), "ab");
    std::FILE* marks = std::fopen(capture.path, "a");
    if (samples != nullptr && marks != nullptr) {
        std::fseek(samples, 0, SEEK_END);
        const auto before = static_cast<std::uint64_t>(std::ftell(samples)) / sizeof(std::int16_t);
        std::fwrite(capture.samples.data(), sizeof(std::int16_t), capture.samples.size(), samples);
        std::fprintf(marks, "open %u %.3f %llu %llu\n", card.io.rate, card.ppm,
                     static_cast<unsigned long long>(before),
                     static_cast<unsigned long long>(capture.frames - capture.samples.size()));
        for (const Capture::Mark& mark : capture.marks) {
            std::fprintf(marks, "%s %lld %llu\n", mark.kind, static_cast<long long>(mark.ns),
                         static_cast<unsigned long long>(before + mark.frame));
        }
    }
    if (samples != nullptr) std::fclose(samples);
    if (marks != nullptr) std::fclose(marks);
}

int Close(snd_pcm_ioplug_t* io) {
    Card* card = &Of(io);
    if (card->capture.path != nullptr) {
        // What was given but not yet played when the card closed was never heard.
        const std::uint64_t played =
            card->running
                ? card->capture.run_first +
                      static_cast<std::uint64_t>(static_cast<double>(NowNs() - card->start_ns) *
                                                 FramesPerNs(*card))
                : card->capture.frames;
        Mark(*card, "close", NowNs(), std::min(played, card->capture.frames));
        WriteCapture(*card);
    }
    if (const char* log = std::getenv("STEADY_CARD_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "underruns %ld stops %ld\n", card->underruns, card->stops);
            std::fclose(file);
        }
    }
    close(card->timer_fd);
    delete card;
    return 0;
}

const snd_pcm_ioplug_callback_t* Callbacks() {
    static const snd_pcm_ioplug_callback_t callbacks = [] {
        snd_pcm_ioplug_callback_t c{};
        c.start = Start;
        c.stop = Stop;
        c.pointer = Pointer;
        c.transfer = Transfer;
        c.close = Close;
        c.prepare = Prepare;
        c.poll_revents = PollRevents;
        return c;
    }();
    return &callbacks;
}

int Constrain(snd_pcm_ioplug_t* io) {
    static const unsigned int kAccess[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int kFormats[] = {SND_PCM_FORMAT_S16_LE};
    int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, kAccess);
    if (err == 0) err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, kFormats);
    if (err == 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    if (err == 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 48000, 48000);
    if (err == 0) {
        err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 16);
    }
    if (err == 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    return err;
}

double PpmOption(snd_config_t* conf) {
    snd_config_iterator_t i;
    snd_config_iterator_t next;
    double ppm = 0.0;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0 || std::strcmp(id, "ppm") != 0) continue;
        long whole = 0;
        if (snd_config_get_real(entry, &ppm) < 0 && snd_config_get_integer(entry, &whole) == 0) {
            ppm = static_cast<double>(whole);
        }
    }
    return ppm;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(steady) {
    (void)root;
    if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
    auto* card = new Card;
    card->ppm = PpmOption(conf);
    card->capture.path = std::getenv("STEADY_CARD_CAPTURE");
    if (card->capture.path != nullptr) {
        card->capture.samples.reserve(Capture::kMaxFrames);
        card->capture.marks.reserve(4096);
    }
    card->timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    card->io.version = SND_PCM_IOPLUG_VERSION;
    card->io.name = "steady card";
    card->io.callback = Callbacks();
    card->io.private_data = card;
    card->io.poll_fd = card->timer_fd;
    card->io.poll_events = POLLIN;
    card->io.flags = SND_PCM_IOPLUG_FLAG_MONOTONIC;
    int err = card->timer_fd < 0 ? -errno : snd_pcm_ioplug_create(&card->io, name, stream, mode);
    if (err < 0) {
        if (card->timer_fd >= 0) close(card->timer_fd);
        delete card;
        return err;
    }
    err = Constrain(&card->io);
    if (err < 0) {
        snd_pcm_ioplug_delete(&card->io);
        return err;
    }
    *pcmp = card->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(steady);
}
