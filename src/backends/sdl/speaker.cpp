// The speaker on the sound card. StartTone and StopTone are stamped with the steady clock and
// placed by the audio callback where the sample clock's line puts that moment, so a tone lasts
// exactly as long as the program held it, however the program thread and the callback
// interleave. The card's buffers are as small as the machine keeps up with, the audio thread
// runs at real-time priority where the system grants it, and with SDL's ALSA driver a silent
// speaker lets the card stop: the audio thread sleeps until the next tone instead of waking for
// every buffer of silence, which small buffers would make cost an idle program a whole percent
// of a core. There the callback also waits to render each buffer until just before the card
// needs it, so that a key reaches the buffer that plays next rather than the one after.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/min_phase_step.h"
#include "audio/pc_speaker.h"
#include "audio/synth.h"
#include "backends/sdl/audio_thread.h"
#include "backends/sdl/backend.h"
#include "backends/sdl/buffer_size.h"
#include "backends/sdl/sample_clock.h"
#include "backends/sdl/trace.h"
#include "platform/console.h"
#include "platform/hardware.h"
#include "platform/speaker.h"

namespace platform::sdl {
namespace {

constexpr int kSampleRateHz = 48000;
// A small buffer keeps a key's tone prompt: 64 frames are 1.3 ms; after clicks they grow, to
// 1024 (21 ms) at the most, which a sound thread refused real-time priority may need on a busy
// machine.
constexpr int kBufferFrames = 64;
constexpr int kMaxBufferFrames = 1024;
// The disk driver sleeps the buffer's length in whole milliseconds: a buffer of whole
// milliseconds (5) keeps its output near real time, where 128 frames would run 28 % fast.
constexpr int kDiskBufferFrames = 240;
// Silence rendered after a tone's end before the card may stop: a burst of keys keeps it going.
constexpr std::int64_t kParkAfterSamples = kSampleRateHz / 5;
// The buffers SDL's ALSA driver keeps in the card: what plays out while the next is rendered.
constexpr int kRingBuffers = 2;
// A callback that waited to render this long or more after the last one ended came when the
// card gave room: SDL's write had waited for it. A write that found room at once comes back
// within microseconds.
constexpr std::int64_t kPacedNs =
    std::int64_t{SampleClock::kRenderLeadSamples} * 1'000'000'000 / kSampleRateHz / 4;

struct SoundCard {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    // SDL's ALSA driver: it starts a card that ran dry again at once, from empty, so the card
    // may park; and it writes a buffer only when the card has room for it, so the callback may
    // wait to render.
    bool alsa = false;
    std::optional<BufferSize> size;
    int requested_frames = 0;
    int buffer_frames = 0;
    // Shared with the callback: only under `lock`.
    AudioLock lock;
    std::optional<audio::ToneSynth> synth;
    std::optional<SampleClock> clock;
    bool sounding = false;
    std::uint16_t hz = 0;
    std::int64_t last_event_sample = 0;
    bool closing = false;
    int underruns_seen = 0;
    // Where the last buffer with sound in it ended, and whether the card held any sound when
    // it may have run dry: an underrun in silence clicks not.
    std::int64_t sound_end = 0;
    bool stall_audible = false;
    // When the last callback had rendered.
    std::int64_t rendered_ns = 0;
    // The clock as the trace saw it last.
    std::int64_t traced_latency = 0;
    int traced_moves = 0;
};

SoundCard& Card() {
    // Never destroyed: an audio thread may still wait on its lock while the process exits.
    static SoundCard& audio = *new SoundCard;
    return audio;
}

thread_local bool priority_raised = false;

// The PC speaker, where one was chosen and opens: it takes the tones in the card's place.
struct DirectSpeaker {
    audio::PcSpeaker speaker;
    bool sounding = false;
    std::uint16_t hz = 0;
    bool lost = false;  // it stopped taking tones: they stay silent
};

DirectSpeaker& Direct() {
    static DirectSpeaker direct;
    return direct;
}

// Said once; the speaker is told to be silent, in case it takes that still, and closed.
void LoseDirect(int error) {
    auto& direct = Direct();
    WriteConsoleLine(direct.speaker.LostLine(error), ConsoleStream::Error);
    static_cast<void>(direct.speaker.Silence());
    direct.speaker.Close();
    direct.sounding = false;
    direct.lost = true;
}

// Sounds `hz` on the PC speaker, or silence for 0.
void TellDirect(std::uint16_t hz) {
    if (!Direct().speaker.Sound(hz)) LoseDirect(errno);
}

// Silent from now, told once: a signal may have silenced it already.
void SilenceDirect() {
    auto& direct = Direct();
    const bool silenced = audio::TakeSilencedBySignal();
    if (direct.sounding && !silenced) TellDirect(0);
    direct.sounding = false;
}

bool MayPark(const SoundCard& a, std::int64_t next_sample) {
    return a.alsa && !a.closing && !a.sounding &&
           next_sample >= a.last_event_sample + a.synth->StepTailSamples() + kParkAfterSamples;
}

void TraceClock(SoundCard& a, std::int64_t now) {
    const std::int64_t latency = a.clock->LatencySamples();
    if (latency == a.traced_latency && a.clock->Moves() == a.traced_moves) return;
    a.traced_latency = latency;
    a.traced_moves = a.clock->Moves();
    trace::ClockChanged(now, latency, a.clock->Moves(), a.clock->Underruns());
}

void Render(void*, Uint8* stream, int length) {
    auto& a = Card();
    if (!priority_raised) {
        // Each device has an audio thread of its own.
        priority_raised = true;
        const ThreadPriority priority = RaiseAudioThread();
        if (trace::On()) {
            trace::AudioThread(NowNs(), static_cast<int>(priority));
        }
    }
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const auto count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    std::unique_lock<AudioLock> hold(a.lock);
    const std::int64_t first = a.synth->RenderedSamples();
    std::int64_t now = NowNs();
    if (MayPark(a, first)) {
        // The card still plays what it was given: a key before it has run dry reaches it
        // running, and this callback, come on time, renders at once. Parked earlier, a key
        // would wait behind those buffers.
        const std::int64_t drained = a.clock->DrainedNs(first);
        while (MayPark(a, first) && NowNs() < drained) a.lock.WaitUntilNs(drained);
        if (MayPark(a, first)) {
            a.clock->Park(first);
            if (trace::On()) trace::Parked(NowNs(), first);
            while (a.clock->Parked() && !a.closing) a.lock.Wait();
            now = NowNs();
        }
    }
    const bool paced = !a.alsa || now - a.rendered_ns >= kPacedNs;
    a.clock->OnCallback(now, first, !a.sounding, paced);
    if (a.clock->Stalled()) {
        a.stall_audible = a.sound_end > first - kRingBuffers * std::int64_t{a.buffer_frames};
        // Half a buffer later than the card can wait: buffers half this size would have run dry.
        a.size->NearMiss(now);
    }
    if (a.clock->Underruns() != a.underruns_seen) {
        a.underruns_seen = a.clock->Underruns();
        // Only clicks call for larger buffers.
        if (a.stall_audible) a.size->Underrun(now);
    }
    const std::int64_t render_at = a.clock->RenderAtNs(first);
    if (render_at > now) {
        // Events stamped until then still reach this buffer. No tone event can move the line
        // meanwhile: only this thread moves it.
        hold.unlock();
        SleepUntilNs(render_at);
        hold.lock();
    }
    a.synth->Render(samples, count);
    if (std::any_of(samples, samples + count, [](std::int16_t s) { return s != 0; })) {
        a.sound_end = first + static_cast<std::int64_t>(count);
    }
    a.rendered_ns = NowNs();
    if (trace::On()) {
        TraceClock(a, now);
        trace::Rendered(a.rendered_ns, first, samples, count);
    }
}

SDL_AudioDeviceID Open(int frames, int allowed_changes, SDL_AudioSpec& have) {
    SDL_AudioSpec want{};
    want.freq = kSampleRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(frames);
    want.callback = Render;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed_changes);
}

// A device with buffers of `frames`, its clock starting where the synth is.
bool OpenDevice(SoundCard& a, int frames) {
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = Open(frames, SDL_AUDIO_ALLOW_SAMPLES_CHANGE, have);
    if (device != 0 && have.samples > kMaxBufferFrames) {
        // The device insists on more: let SDL cut its buffers for us instead.
        SDL_CloseAudioDevice(device);
        device = Open(kMaxBufferFrames, 0, have);
    }
    if (device == 0) return false;
    a.device = device;
    a.requested_frames = frames;
    a.buffer_frames = have.samples;
    {
        std::lock_guard<AudioLock> hold(a.lock);
        a.closing = false;
        a.clock.emplace(kSampleRateHz, have.samples, a.synth->LookaheadSamples(), kRingBuffers,
                        a.alsa);
        a.clock->Start(NowNs(), a.synth->RenderedSamples());
        a.underruns_seen = 0;
        a.traced_moves = 0;
        a.traced_latency = a.clock->LatencySamples();
    }
    if (trace::On()) {
        trace::AudioOpened(NowNs(), kSampleRateHz, have.samples, a.clock->LatencySamples());
    }
    SDL_PauseAudioDevice(a.device, 0);
    return true;
}

void CloseDevice(SoundCard& a) {
    {
        // A stopped card's thread must come out of its wait for SDL to end it.
        std::lock_guard<AudioLock> hold(a.lock);
        a.closing = true;
        a.lock.Notify();
    }
    SDL_CloseAudioDevice(a.device);
    a.device = 0;
}

void WarnSilent() {
    const std::string reason = SDL_GetError();
    WriteConsoleLine("vrandolk: no sound device (" + reason + "), the speaker stays silent",
                     ConsoleStream::Error);
}

// Under the lock: a sounding tone ends at `now`.
void StopLocked(SoundCard& a, std::int64_t now) {
    if (a.sounding) {
        a.last_event_sample = a.clock->SampleFor(now);
        a.synth->Stop(a.last_event_sample);
        if (trace::On()) trace::ToneEvent(now, a.last_event_sample, 0);
    }
    a.sounding = false;
}

// Once rendering is past it, the last event's step has been rendered and the buffers the card
// may still hold after it have played.
std::int64_t PlayedOutSample(const SoundCard& a) {
    return a.last_event_sample + a.synth->StepTailSamples() +
           kRingBuffers * std::int64_t{a.buffer_frames};
}

// The buffers take the size the underruns call for: larger ones at once when the card keeps
// clicking, else, as smaller ones, only in silence, once the last tone has played out: reopening
// the device takes a few milliseconds of the program thread, a gap in a tone it cuts. It happens
// only after underruns or a quiet while.
void AdaptBuffers(SoundCard& a, std::int64_t now) {
    int frames = 0;
    {
        std::lock_guard<AudioLock> hold(a.lock);
        a.size->Tick(now);
        frames = a.size->Frames();
        if (frames == a.requested_frames) return;
        // The last tone's end must have reached the card, and may still be in its buffers.
        const bool played_out =
            a.clock->Parked() || a.synth->RenderedSamples() >= PlayedOutSample(a);
        const bool at_once = frames > a.requested_frames && a.size->Urgent();
        if (!at_once && (a.sounding || !played_out)) return;
    }
    const int before = a.requested_frames;
    CloseDevice(a);
    if (OpenDevice(a, frames) || OpenDevice(a, before)) return;
    WarnSilent();
}

// The card plays what the program did up to now, a tone still sounding ended now, before it
// closes: the process's end is the last moment of the speaker.
void Drain() {
    auto& a = Card();
    std::int64_t until = 0;
    {
        std::lock_guard<AudioLock> hold(a.lock);
        StopLocked(a, NowNs());
        until = PlayedOutSample(a);
    }
    const auto give_up = Clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        {
            std::lock_guard<AudioLock> hold(a.lock);
            if (a.clock->Parked() || a.synth->RenderedSamples() >= until) return;
        }
        if (Clock::now() > give_up) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Opens SDL's audio with `driver` (null: SDL's own choice) and a device on it.
bool OpenWith(SoundCard& a, const char* driver) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const char* current = SDL_GetCurrentAudioDriver();
    const auto is = [current](const char* name) {
        return current != nullptr && SDL_strcasecmp(current, name) == 0;
    };
    a.alsa = is("alsa");
    if (a.alsa) QuietAlsa();
    const int smallest = is("disk") ? kDiskBufferFrames : kBufferFrames;
    a.size.emplace(smallest, is("disk") ? smallest : kMaxBufferFrames);
    if (OpenDevice(a, a.size->Frames())) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

void OpenAudioOnce() {
    auto& a = Card();
    if (a.tried || Direct().speaker.IsOpen()) return;
    a.tried = true;
    // No lookahead: a key's edge is rendered as soon as the card can still play it.
    a.synth.emplace(kSampleRateHz, audio::MinimumPhaseStep());
    // SDL tries PulseAudio before PipeWire. On a PipeWire desktop that goes through its
    // PulseAudio server, whose buffering adds some 20 ms; PipeWire's own driver runs the graph at
    // the buffer size asked for. SDL_AUDIODRIVER, when set, decides as ever.
    if (SDL_getenv("SDL_AUDIODRIVER") == nullptr && OpenWith(a, "pipewire")) return;
    if (!OpenWith(a, nullptr)) WarnSilent();
}

void CloseAudio() {
    SilenceDirect();  // never left sounding
    auto& a = Card();
    if (a.device == 0) return;
    Drain();
    CloseDevice(a);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.sounding = false;
}

}  // namespace platform::sdl

namespace platform {

using platform::sdl::Card;
namespace trace = platform::sdl::trace;

void ChooseSpeaker(const SpeakerOutput& output) {
    if (output.kind == SpeakerOutput::Kind::Card) return;
    auto& direct = sdl::Direct();
    if (const Status opened = direct.speaker.Open(output); !opened) {
        WriteConsoleLine(opened.failure().message, ConsoleStream::Error);
        return;
    }
    // SDL's own handlers (a window's quit at SIGINT and SIGTERM) are taken as it starts its
    // events, where the program lets it: they must stand before the silencing, which calls them.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    audio::SilenceOnSignals(direct.speaker);
}

bool SpeakerLost() { return sdl::Direct().lost; }

void StartTone(std::uint16_t hz) {
    if (hz <= platform::kSpeakerSilentMaxHz) return;
    auto& direct = sdl::Direct();
    if (direct.lost) return;
    if (direct.speaker.IsOpen()) {
        // After a signal silenced it, the same pitch must be told again.
        const bool tell = audio::TakeSilencedBySignal() || !direct.sounding || direct.hz != hz;
        direct.sounding = true;
        direct.hz = hz;
        if (tell) sdl::TellDirect(hz);
        return;
    }
    sdl::OpenAudioOnce();
    auto& a = Card();
    if (a.device == 0) return;
    sdl::AdaptBuffers(a, sdl::NowNs());
    if (a.device == 0) return;
    const std::int64_t now = sdl::NowNs();
    std::lock_guard<sdl::AudioLock> hold(a.lock);
    // The same pitch again changes nothing in the wave; it would only fill the synth's queue.
    if (!a.sounding || a.hz != hz) {
        if (a.clock->Parked()) {
            a.clock->Resume(now);
            if (trace::On()) trace::Resumed(now);
        }
        a.lock.Notify();  // a callback about to park, or parked, renders the tone
        a.last_event_sample = a.clock->SampleFor(now);
        a.synth->Start(a.last_event_sample, hz);
        if (trace::On()) trace::ToneEvent(now, a.last_event_sample, hz);
    }
    a.sounding = true;
    a.hz = hz;
}

void StopTone() {
    if (sdl::Direct().lost) return;
    if (sdl::Direct().speaker.IsOpen()) {
        sdl::SilenceDirect();
        return;
    }
    auto& a = Card();
    if (a.device == 0) return;
    const std::int64_t now = sdl::NowNs();  // stamped before the lock may wait
    {
        std::lock_guard<sdl::AudioLock> hold(a.lock);
        sdl::StopLocked(a, now);
    }
    sdl::AdaptBuffers(a, now);
}

}  // namespace platform
