// A notice in the window's title for a few seconds: what a program started without a terminal
// (from the desktop's menu) has nowhere else to say. Any thread may give one; the program's own
// thread shows it, as it takes the window's events.
#include <SDL.h>

#include <mutex>
#include <string>

#include "backends/sdl/backend.h"

namespace platform::sdl {
namespace {

constexpr std::string_view kTitle = "Vrandolk";
constexpr auto kNoticeShown = std::chrono::seconds(5);

struct Notice {
    std::mutex lock;
    std::string pending;
    Clock::time_point shown_until{};
    bool shown = false;
};

Notice& TheNotice() {
    static Notice& notice = *new Notice;  // a thread may still give one as the process ends
    return notice;
}

}  // namespace

void NoticeInTitle(const std::string& text) {
    {
        auto& n = TheNotice();
        std::lock_guard<std::mutex> hold(n.lock);
        n.pending = text;
    }
    // Wakes an idle program to show it.
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

void ShowTitleNotice() {
    auto& n = TheNotice();
    std::lock_guard<std::mutex> hold(n.lock);
    if (!VideoOpen()) return;
    if (!n.pending.empty()) {
        SetWindowTitle(std::string(kTitle) + " - " + n.pending);
        n.pending.clear();
        n.shown = true;
        n.shown_until = Clock::now() + kNoticeShown;
    } else if (n.shown && Clock::now() >= n.shown_until) {
        SetWindowTitle(std::string(kTitle));
        n.shown = false;
    }
}

}  // namespace platform::sdl
