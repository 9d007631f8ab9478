// The graphics service on an SDL window: the shared framebuffer, put into the window's own
// surface whenever the program waits, blocks, or polls and finds no key. Only what changed
// since the last update is converted, scaled and sent; a GPU renderer would bring a GL
// driver's start-up and tens of megabytes for a 640 x 480 picture in 16 colours.
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "backends/sdl/backend.h"
#include "backends/sdl/display_wait.h"
#include "backends/sdl/frame_diff.h"
#include "backends/sdl/trace.h"
#include "backends/sdl/window_geometry.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "platform/hardware.h"

namespace platform::sdl {
namespace {

constexpr int kDefaultRefreshHz = 60;

Clock::duration RefreshInterval(int hz) { return Clock::duration(std::chrono::seconds(1)) / hz; }
constexpr auto kPresentMargin = std::chrono::microseconds(300);

struct WindowState {
    SDL_Window* window = nullptr;
    // The window's surface as SDL last gave it (a resize replaces it), and where the screen
    // goes in it.
    SDL_Surface* surface = nullptr;
    int surface_w = 0;
    int surface_h = 0;
    ImageRect fit{};
    // Only for a scaled screen, or a surface not of 32-bit pixels: the image at the screen's own
    // size, for SDL to scale from. At the screen's size the colours go straight into the
    // surface, and this 1.2 MB copy is not made.
    SDL_Surface* image = nullptr;
    std::array<std::uint32_t, kColourCount> colours{};
    Clock::duration frame_interval = RefreshInterval(kDefaultRefreshHz);
    Clock::time_point last_present{};
    // What an update costs, from the recent ones: a timed wait starts none it cannot finish.
    Clock::duration present_cost{};
    bool exposed = false;
};

WindowState& Window() {
    static WindowState window;
    return window;
}

bool start_full_screen = false;

// SDL falls back to these when there is no display; they count only when asked for by name.
bool FellBackToInvisibleDriver() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr) return true;
    const std::string_view name = current;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = asked != nullptr ? asked : "";
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view one = list.substr(0, comma);
        if (one.size() == name.size() && SDL_strncasecmp(one.data(), current, one.size()) == 0) {
            return false;
        }
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return true;
}

int WindowScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return OpeningScale(usable.w, usable.h);
}

void ReadRefreshRate() {
    SDL_DisplayMode mode{};
    int hz = kDefaultRefreshHz;
    if (SDL_GetWindowDisplayMode(Window().window, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    Window().frame_interval = RefreshInterval(hz);
}

bool CreateWindow() {
    auto& v = Window();
    const int scale = WindowScale();
    const Uint32 full_screen = start_full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    v.window = SDL_CreateWindow("Vrandolk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kScreenWidthPx * scale, kScreenHeightPx * scale,
                                SDL_WINDOW_RESIZABLE | full_screen);
    if (v.window == nullptr) return false;
    SDL_SetWindowMinimumSize(v.window, kScreenWidthPx, kScreenHeightPx);
    ReadRefreshRate();
    WatchDisplay(v.window);
    return true;
}

// A new window surface: the image is made again in its format where one is needed, and all of
// it is sent.
bool AdoptSurface(SDL_Surface* surface) {
    auto& v = Window();
    if (v.image != nullptr) SDL_FreeSurface(v.image);
    v.image = nullptr;
    const ImageRect fit = FitImage(surface->w, surface->h);
    const bool direct =
        surface->format->BytesPerPixel == 4 && fit.w == kScreenWidthPx && fit.h == kScreenHeightPx;
    if (!direct) {
        const Uint32 format = surface->format->BytesPerPixel == 4
                                  ? surface->format->format
                                  : static_cast<Uint32>(SDL_PIXELFORMAT_XRGB8888);
        v.image = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidthPx, kScreenHeightPx, 32, format);
        if (v.image == nullptr) return false;
        SDL_SetSurfaceBlendMode(v.image, SDL_BLENDMODE_NONE);
    }
    const SDL_PixelFormat* format = direct ? surface->format : v.image->format;
    for (int i = 0; i < kColourCount; ++i) {
        const Rgb c = kVgaPalette[i];
        v.colours[i] = SDL_MapRGB(format, c.r, c.g, c.b);
    }
    v.surface = surface;
    v.surface_w = surface->w;
    v.surface_h = surface->h;
    v.fit = fit;
    return true;
}

// Colour numbers to pixels, for one rectangle of the screen: into the image, or straight into
// the window where there is none.
void Convert(const ImageRect& r) {
    auto& v = Window();
    SDL_Surface* into = v.image != nullptr ? v.image : v.surface;
    const int at_x = v.image != nullptr ? 0 : v.fit.x;
    const int at_y = v.image != nullptr ? 0 : v.fit.y;
    const auto& pixels = gfx::Graphics().pixels;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(into->pixels) +
                                             static_cast<std::ptrdiff_t>(y + at_y) * into->pitch) +
            at_x;
        const std::uint8_t* source = &pixels[static_cast<std::size_t>(y) * kScreenWidthPx];
        for (int x = r.x; x < r.x + r.w; ++x) row[x] = v.colours[source[x] & 0x0F];
    }
}

// One rectangle of the screen into the window, scaled where it must be; where it went.
SDL_Rect Send(const ImageRect& r) {
    auto& v = Window();
    const ImageRect& fit = v.fit;
    Convert(r);
    SDL_Rect from{r.x, r.y, r.w, r.h};
    SDL_Rect to{fit.x + r.x * fit.w / kScreenWidthPx, fit.y + r.y * fit.h / kScreenHeightPx,
                r.w * fit.w / kScreenWidthPx, r.h * fit.h / kScreenHeightPx};
    const SDL_Rect sent = to;
    if (v.image == nullptr) return sent;
    if (to.w == from.w && to.h == from.h) {
        SDL_BlitSurface(v.image, &from, v.surface, &to);
    } else {
        SDL_BlitScaled(v.image, &from, v.surface, &to);
    }
    return sent;
}

const ImageRect kWholeScreen{0, 0, kScreenWidthPx, kScreenHeightPx};

// The whole window again: the letterbox bands and the screen.
void Repaint() {
    auto& v = Window();
    SDL_FillRect(v.surface, nullptr, SDL_MapRGB(v.surface->format, 0, 0, 0));
    Send(kWholeScreen);
    SDL_UpdateWindowSurface(v.window);
}

void SendChanges() {
    const auto changes = ChangedRects(gfx::Graphics().changes);
    std::array<SDL_Rect, FrameChanges::kMaxRects> sent{};
    for (int i = 0; i < changes.count; ++i) sent[i] = Send(changes.rects[i]);
    if (changes.count > 0)
        SDL_UpdateWindowSurfaceRects(Window().window, sent.data(), changes.count);
}

void Present(Clock::time_point now) {
    auto& v = Window();
    SDL_Surface* surface = SDL_GetWindowSurface(v.window);
    if (surface == nullptr) return;
    const bool replaced =
        surface != v.surface || surface->w != v.surface_w || surface->h != v.surface_h;
    if (replaced && !AdoptSurface(surface)) return;
    // Shrunk below the screen's size, pixels do not map one to a whole block: all goes.
    if (replaced || v.exposed || v.fit.w < kScreenWidthPx) {
        Repaint();
    } else {
        SendChanges();
    }
    if (trace::On()) trace::Presented(NowNs(), gfx::Graphics().draw_count);
    gfx::Graphics().changes.Clear();
    v.exposed = false;
    v.last_present = now;
    // Spikes (the first update, a busy display server) are remembered, and slowly forgotten.
    const Clock::duration cost = Clock::now() - now;
    v.present_cost = std::max(cost, v.present_cost - v.present_cost / 8);
}

}  // namespace

bool VideoOpen() { return Window().window != nullptr; }

void SetWindowTitle(const std::string& title) {
    SDL_SetWindowTitle(Window().window, title.c_str());
}

namespace {

// SDL takes SIGINT and SIGTERM as it connects (a quit event, where nobody else has them); made
// early, the connection leaves them as they were until the window opens.
struct EarlyVideo {
    bool tried = false;
    bool holding = false;
    struct sigaction sdl_int {};
    struct sigaction sdl_term {};
};

EarlyVideo& Early() {
    static EarlyVideo early;
    return early;
}

// The window opens: SDL's handlers stand from now on, as if it had connected just now.
void ReleaseSignals() {
    auto& e = Early();
    if (!e.holding) return;
    e.holding = false;
    sigaction(SIGINT, &e.sdl_int, nullptr);
    sigaction(SIGTERM, &e.sdl_term, nullptr);
}

// The window's class is the desktop entry's (StartupWMClass), not the window program's file
// name, which SDL would take; a class set by the user stands.
void NameTheWindowClass() {
    setenv("SDL_VIDEO_X11_WMCLASS", "vrandolk", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vrandolk", 0);
}

}  // namespace

void PrepareVideo() {
    auto& e = Early();
    if (e.tried || VideoOpen()) return;
    e.tried = true;
    struct sigaction int_before {};
    struct sigaction term_before {};
    sigaction(SIGINT, nullptr, &int_before);
    sigaction(SIGTERM, nullptr, &term_before);
    NameTheWindowClass();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;  // OpenGraphics tries again, and says so
    sigaction(SIGINT, &int_before, &e.sdl_int);
    sigaction(SIGTERM, &term_before, &e.sdl_term);
    e.holding = true;
}

bool PictureShown() { return Window().last_present != Clock::time_point{}; }

bool PresentPending() {
    const auto& changes = gfx::Graphics().changes;
    return VideoOpen() && (changes.top <= changes.bottom || Window().exposed);
}

Clock::time_point NextPresentAt() { return Window().last_present + Window().frame_interval; }

bool PresentFits(Clock::time_point at, Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return true;
    return at + Window().present_cost + kPresentMargin <= deadline;
}

void PresentIfDue(Clock::time_point now, Clock::time_point deadline) {
    if (!PresentPending() || now < NextPresentAt() || !PresentFits(now, deadline)) return;
    Present(now);
    // The display's answer can bring events along, which its connection then no longer
    // shows: they are taken now, so that a sleep after this wakes for all that comes.
    PumpEvents();
}

void MarkExposed() { Window().exposed = true; }

void ToggleFullScreen() {
    auto& v = Window();
    if (v.window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(v.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(v.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    MarkExposed();
}

void CloseVideo() {
    auto& v = Window();
    if (v.image != nullptr) SDL_FreeSurface(v.image);
    if (v.window != nullptr) SDL_DestroyWindow(v.window);
    ForgetDisplay();
    v = WindowState{};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform::sdl
namespace platform {

void StartFullScreen() { platform::sdl::start_full_screen = true; }

int OpenGraphics() {
    using namespace platform::sdl;
    if (VideoOpen()) {
        gfx::ResetGraphics();
        return 0;
    }
    NameTheWindowClass();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    ReleaseSignals();
    // X11 has a surface of its own for a window (shared memory); SDL would otherwise make a GL
    // renderer to show it, and try GL out once to decide. Elsewhere SDL's choice stands.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (FellBackToInvisibleDriver() || !CreateWindow()) {
        CloseVideo();
        return -1;
    }
    SDL_StartTextInput();
    OpenAudioOnce();
    gfx::ResetGraphics();
    return 0;
}

void CloseGraphics() { platform::sdl::CloseVideo(); }

}  // namespace platform
