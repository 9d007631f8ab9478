// Presses letters into windows as a keyboard would, each press sent through the X server the
// moment it is stamped on the steady clock. With several windows the presses take turns, so
// that whatever load the machine has falls on every program alike; bench/playout.py then finds
// each press's tone where the sound card played it.
//   bench_key_latency PRESSES_FILE KEYS_PER_WINDOW [--gap MIN_MS MAX_MS] WINDOW_ID...
// Every window first gets a '1' (the program's pitch step of 100 Hz), then KEYS_PER_WINDOW
// letters b to z; PRESSES_FILE gets one line per letter: the window's index and the stamp.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A press and release of the key that types `ch`, sent to `window` at once.
void Press(Display* display, Window window, char ch) {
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

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s PRESSES_FILE KEYS_PER_WINDOW [--gap MIN_MS MAX_MS] WINDOW_ID...\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage(argv[0]);
    const std::string path = argv[1];
    const int keys = std::atoi(argv[2]);
    // A letter's pass takes its 100 ms wait; with two windows taking turns each program finds
    // the next press idle again, its tone stopped, at a random moment of its frame.
    int min_gap_ms = 110;
    int max_gap_ms = 260;
    int first = 3;
    if (std::strcmp(argv[3], "--gap") == 0) {
        if (argc < 7) return Usage(argv[0]);
        min_gap_ms = std::atoi(argv[4]);
        max_gap_ms = std::atoi(argv[5]);
        first = 6;
    }
    std::vector<Window> windows;
    for (int i = first; i < argc; ++i) windows.push_back(std::strtoul(argv[i], nullptr, 0));
    if (windows.empty() || keys <= 0) return Usage(argv[0]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_key_latency: no display\n");
        return 1;
    }
    for (const Window window : windows) Press(display, window, '1');
    std::this_thread::sleep_for(500ms);
    std::mt19937 random(20020101);
    std::uniform_int_distribution<int> letter('b', 'z');
    std::uniform_int_distribution<int> gap_us(min_gap_ms * 1000, max_gap_ms * 1000);
    std::vector<std::pair<std::size_t, std::int64_t>> pressed;
    for (int k = 0; k < keys; ++k) {
        for (std::size_t w = 0; w < windows.size(); ++w) {
            pressed.emplace_back(w, NowNs());
            Press(display, windows[w], static_cast<char>(letter(random)));
            std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
        }
    }
    XCloseDisplay(display);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return 1;
    for (const auto& [window, ns] : pressed) {
        std::fprintf(file, "%zu %lld\n", window, static_cast<long long>(ns));
    }
    std::fclose(file);
    return 0;
}
