// The speaker on the sound card. StartTone and StopTone are stamped with the steady clock and
// placed by the audio callback one fixed latency later, so a tone lasts exactly as long as the
// program held it, however the program thread and the callback interleave.
#include <optional>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/hardware.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/sample_clock.h"
#include "platform/sdl/trace.h"
#include "platform/speaker.h"
#include "platform/synth.h"

namespace platform::sdl {
namespace {

constexpr int kSampleRateHz = 48000;
// A small buffer keeps a key's tone prompt: 128 frames are 2.7 ms, 256 the most we accept.
constexpr int kBufferFrames = 128;
constexpr int kMaxBufferFrames = 256;
// The disk driver sleeps the buffer's length in whole milliseconds: a buffer of whole
// milliseconds (5) keeps its output near real time, where 128 frames would run 28 % fast.
constexpr int kDiskBufferFrames = 240;

struct Audio {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    std::optional<ToneSynth> synth;
    std::optional<SampleClock> clock;
    // Shared with the callback: only under the device's lock.
    bool sounding = false;
    std::uint16_t hz = 0;
    std::int64_t last_event_sample = 0;
    int buffer_frames = 0;
};

Audio& A() {
    static Audio audio;
    return audio;
}

void Render(void*, Uint8* stream, int length) {
    auto& a = A();
    const std::int64_t first = a.synth->RenderedSamples();
    a.clock->OnCallback(NowNs(), first, !a.sounding);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const auto count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    a.synth->Render(samples, count);
    if (trace::On()) trace::Rendered(NowNs(), first, samples, count);
}

SDL_AudioDeviceID OpenDevice(int frames, int allowed_changes, SDL_AudioSpec& have) {
    SDL_AudioSpec want{};
    want.freq = kSampleRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(frames);
    want.callback = Render;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed_changes);
}

void WarnSilent() {
    const std::string reason = SDL_GetError();
    WriteConsoleLine("vrandolk: no sound device (" + reason + "), the speaker stays silent",
                     ConsoleStream::Error);
}

}  // namespace

void OpenAudioOnce() {
    auto& a = A();
    if (a.tried) return;
    a.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        WarnSilent();
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool disk = driver != nullptr && SDL_strcasecmp(driver, "disk") == 0;
    SDL_AudioSpec have{};
    a.device =
        OpenDevice(disk ? kDiskBufferFrames : kBufferFrames, SDL_AUDIO_ALLOW_SAMPLES_CHANGE, have);
    if (a.device != 0 && have.samples > kMaxBufferFrames) {
        // The device insists on more: let SDL cut its buffers for us instead.
        SDL_CloseAudioDevice(a.device);
        a.device = OpenDevice(kMaxBufferFrames, 0, have);
    }
    if (a.device == 0) {
        WarnSilent();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    a.buffer_frames = have.samples;
    a.synth.emplace(kSampleRateHz);
    a.clock.emplace(kSampleRateHz, have.samples, ToneSynth::LookaheadSamples());
    if (trace::On()) trace::AudioOpened(kSampleRateHz, have.samples, a.clock->LatencySamples());
    a.clock->Start(NowNs());
    SDL_PauseAudioDevice(a.device, 0);
}

// Under the device's lock: a sounding tone ends at `now`.
void StopLocked(Audio& a, std::int64_t now) {
    if (a.sounding) {
        a.last_event_sample = a.clock->SampleFor(now);
        a.synth->Stop(a.last_event_sample);
        if (trace::On()) trace::ToneEvent(now, a.last_event_sample, 0);
    }
    a.sounding = false;
}

// The card plays what the program did up to now, a tone still sounding ended now, before it
// closes: the process's end is the last moment of the speaker.
void Drain() {
    auto& a = A();
    const std::int64_t now = NowNs();
    SDL_LockAudioDevice(a.device);
    StopLocked(a, now);
    // The stop's band-limited step, and the buffer the card may still hold.
    const std::int64_t until =
        a.last_event_sample + ToneSynth::LookaheadSamples() + 2 * std::int64_t{a.buffer_frames};
    SDL_UnlockAudioDevice(a.device);
    const auto give_up = Clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        SDL_LockAudioDevice(a.device);
        const bool played = a.synth->RenderedSamples() >= until;
        SDL_UnlockAudioDevice(a.device);
        if (played || Clock::now() > give_up) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CloseAudio() {
    auto& a = A();
    if (a.device == 0) return;
    Drain();
    SDL_CloseAudioDevice(a.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.device = 0;
    a.sounding = false;
}

}  // namespace platform::sdl

using platform::sdl::A;
namespace trace = platform::sdl::trace;

void StartTone(std::uint16_t hz) {
    if (hz <= platform::kSpeakerSilentMaxHz) return;
    platform::sdl::OpenAudioOnce();
    auto& a = A();
    if (a.device == 0) return;
    const std::int64_t now = platform::sdl::NowNs();
    SDL_LockAudioDevice(a.device);
    // The same pitch again changes nothing in the wave; it would only fill the synth's queue.
    if (!a.sounding || a.hz != hz) {
        a.last_event_sample = a.clock->SampleFor(now);
        a.synth->Start(a.last_event_sample, hz);
        if (trace::On()) trace::ToneEvent(now, a.last_event_sample, hz);
    }
    a.sounding = true;
    a.hz = hz;
    SDL_UnlockAudioDevice(a.device);
}

void StopTone() {
    auto& a = A();
    if (a.device == 0) return;
    const std::int64_t now = platform::sdl::NowNs();  // stamped before the lock may wait
    SDL_LockAudioDevice(a.device);
    platform::sdl::StopLocked(a, now);
    SDL_UnlockAudioDevice(a.device);
}
