// A sound card for machines without one: an ALSA playback device (an ioplug module) that takes
// samples at exactly its rate on the steady clock, with a period interrupt from a timer, and
// discards them. SDL's disk and dummy drivers pace themselves in whole milliseconds, and a
// PulseAudio null sink runs 0.1 % fast at small buffers; this one is what a card is meant to be.
// A starved card underruns as real ones do; with STEADY_CARD_LOG=FILE it adds a line to FILE
// when closed, "underruns N". Options in the ALSA configuration: `ppm` makes it run that much
// fast (or slow, below 0), as a real card's crystal does.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Card {
    snd_pcm_ioplug_t io{};
    int timer_fd = -1;
    bool running = false;
    std::int64_t start_ns = 0;
    double ppm = 0.0;
    long underruns = 0;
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

int Start(snd_pcm_ioplug_t* io) {
    Card& card = Of(io);
    card.start_ns = NowNs();
    card.running = true;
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
int Prepare(snd_pcm_ioplug_t* io) { return Stop(io); }

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    Card& card = Of(io);
    if (!card.running) return 0;
    const auto taken = static_cast<snd_pcm_uframes_t>(static_cast<double>(NowNs() - card.start_ns) *
                                                      FramesPerNs(card));
    // Past what was written the card has nothing to play: an underrun.
    if (taken > io->appl_ptr) {
        ++card.underruns;
        return -EPIPE;
    }
    return static_cast<snd_pcm_sframes_t>(taken % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t*, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
    return static_cast<snd_pcm_sframes_t>(size);
}

int PollRevents(snd_pcm_ioplug_t* io, pollfd* fds, unsigned int count, unsigned short* revents) {
    std::uint64_t ticks = 0;
    const bool ticked = read(Of(io).timer_fd, &ticks, sizeof ticks) == sizeof ticks;
    *revents = count > 0 && (fds[0].revents & POLLIN) != 0 && ticked ? POLLOUT : 0;
    return 0;
}

int Close(snd_pcm_ioplug_t* io) {
    Card* card = &Of(io);
    if (const char* log = std::getenv("STEADY_CARD_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "underruns %ld\n", card->underruns);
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
