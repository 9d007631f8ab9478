// Key-to-sound latency on the real backend: the program runs on the main thread as in vrandolk,
// while a second thread presses letters at random moments the way SDL delivers a key (its
// key-down and its text, queued together), noting on the steady clock when each went in. The
// backend's trace (VRANDOLK_TRACE) records the tones and the audio; bench/latency.py matches them.
//   bench_key_latency KEYS PRESSES_FILE
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "passes.h"

namespace {

using namespace std::chrono_literals;

// Past the start-up's waits and the first frame.
constexpr auto kSettle = 2000ms;
// A letter's pass takes its 100 ms wait; the next press finds the program idle again, its tone
// stopped, at a random moment of its frame.
constexpr int kMinGapMs = 150;
constexpr int kMaxGapMs = 350;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void PressKeys(int keys, std::string path) {
    std::this_thread::sleep_for(kSettle);
    bench::PressLetter('1');  // a pitch step of 100 Hz: b to z sound 100 to 2500 Hz
    std::this_thread::sleep_for(300ms);
    std::mt19937 random(20020101);
    std::uniform_int_distribution<int> letter('b', 'z');
    std::uniform_int_distribution<int> gap_us(kMinGapMs * 1000, kMaxGapMs * 1000);
    std::vector<std::int64_t> pressed;
    for (int k = 0; k < keys; ++k) {
        pressed.push_back(NowNs());
        bench::PressLetter(static_cast<char>(letter(random)));
        std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
    }
    if (std::FILE* file = std::fopen(path.c_str(), "w")) {
        for (const auto ns : pressed) std::fprintf(file, "%lld\n", static_cast<long long>(ns));
        std::fclose(file);
    }
    Quit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s KEYS PRESSES_FILE\n", argv[0]);
        return 2;
    }
    std::thread(PressKeys, std::atoi(argv[1]), std::string(argv[2])).detach();
    RunProgram();
}
