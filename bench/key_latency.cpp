// Key-to-sound latency on the real backend: the program runs on the main thread as in vrandolk,
// while a second thread presses letters at random moments through the display, as a keyboard
// would, noting on the steady clock when each was sent. The backend's trace (VRANDOLK_TRACE)
// records the tones and the audio; bench/latency.py matches them.
//   bench_key_latency KEYS PRESSES_FILE
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"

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

// The program's window on a display connection of this thread's own.
struct Keyboard {
    Display* display = nullptr;
    Window window = 0;

    bool Open() {
        SDL_Window* program = SDL_GetWindowFromID(1);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (program == nullptr || SDL_GetWindowWMInfo(program, &info) != SDL_TRUE ||
            info.subsystem != SDL_SYSWM_X11) {
            return false;
        }
        window = info.info.x11.window;
        display = XOpenDisplay(nullptr);
        return display != nullptr;
    }

    // A press and release of the key that types `ch`, sent to the window at once.
    void Press(char ch) {
        const char name[2] = {ch, 0};
        XKeyEvent key{};
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, XStringToKeysym(name));
        for (const int type : {KeyPress, KeyRelease}) {
            key.type = type;
            XEvent event{};
            event.xkey = key;
            XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       &event);
        }
        XFlush(display);
    }
};

void Quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void PressKeys(int keys, std::string path) {
    std::this_thread::sleep_for(kSettle);
    Keyboard keyboard;
    if (!keyboard.Open()) {
        std::fprintf(stderr, "bench_key_latency: no X11 window to type into\n");
        std::exit(1);
    }
    keyboard.Press('1');  // a pitch step of 100 Hz: b to z sound 100 to 2500 Hz
    std::this_thread::sleep_for(300ms);
    std::mt19937 random(20020101);
    std::uniform_int_distribution<int> letter('b', 'z');
    std::uniform_int_distribution<int> gap_us(kMinGapMs * 1000, kMaxGapMs * 1000);
    std::vector<std::int64_t> pressed;
    for (int k = 0; k < keys; ++k) {
        pressed.push_back(NowNs());
        keyboard.Press(static_cast<char>(letter(random)));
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
