// The floor under the program's key-to-sound latency: plain SDL2 with the program's device
// settings (48 kHz, mono, 16 bit, 128-frame buffers unless told otherwise) and a square wave of
// 60 ms that starts at the first sample of the next buffer the device asks for after a key goes
// down. It draws one picture at start and keeps no time of its own, so what it measures
// belongs to SDL, the display and the sound path alone.
//   bench_reference [BUFFER_FRAMES [drone]]
// With `drone` it sounds from the start to the end, keys or not: a card that runs dry meanwhile
// clicks, as the program's does amid a song.
// Its first line, once the sound is open and the picture shown: the audio driver, the buffer
// it gave, and the steady clock's nanoseconds (CLOCK_MONOTONIC) when the picture was shown.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kRateHz = 48000;
constexpr int kToneSamples = kRateHz * 60 / 1000;
constexpr int kHalfPeriodSamples = 55;  // 436 Hz
constexpr std::int16_t kLevel = 8192;   // the program's -12 dBFS

// Key-downs so far; the audio thread starts a tone for each one it has not seen.
std::atomic<int> pressed{0};

struct Voice {
    int seen = 0;
    int left = 0;
    int at = 0;
    bool drone = false;
};

void Render(void* data, Uint8* stream, int length) {
    auto& voice = *static_cast<Voice*>(data);
    const int now = pressed.load(std::memory_order_acquire);
    if (now != voice.seen) {
        voice = {now, kToneSamples, 0, voice.drone};
    }
    if (voice.drone) voice.left = kToneSamples;
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    for (int i = 0; i < length / 2; ++i) {
        const bool low = (voice.at / kHalfPeriodSamples) % 2 != 0;
        out[i] = voice.left > 0 ? (low ? -kLevel : kLevel) : 0;
        if (voice.left > 0) {
            --voice.left;
            ++voice.at;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The cheapest picture SDL shows on X11: the window's own surface, not a GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "bench_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Reference", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
    Voice voice;
    voice.drone = argc > 2 && std::strcmp(argv[2], "drone") == 0;
    SDL_AudioSpec want{};
    want.freq = kRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(argc > 1 ? std::atoi(argv[1]) : 128);
    want.callback = Render;
    want.userdata = &voice;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (window == nullptr || device == 0) {
        std::fprintf(stderr, "bench_reference: %s\n", SDL_GetError());
        return 1;
    }
    // One picture, as any program with a window shows: the start-up benchmark's first pixel.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        std::fprintf(stderr, "bench_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
    SDL_UpdateWindowSurface(window);
    timespec shown{};
    clock_gettime(CLOCK_MONOTONIC, &shown);
    std::printf("%s %d %lld\n", SDL_GetCurrentAudioDriver(), have.samples,
                static_cast<long long>(shown.tv_sec) * 1000000000LL + shown.tv_nsec);
    std::fflush(stdout);
    SDL_PauseAudioDevice(device, 0);
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            if (event.key.keysym.sym == SDLK_ESCAPE) break;
            pressed.fetch_add(1, std::memory_order_release);
        }
    }
    SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
