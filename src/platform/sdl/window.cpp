// The graphics service on an SDL window: the shared framebuffer, shown through a streaming
// texture whenever the program polls, blocks or waits.
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/hardware.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/window_geometry.h"

namespace platform::sdl {
namespace {

constexpr int kDefaultRefreshHz = 60;

Clock::duration RefreshInterval(int hz) { return Clock::duration(std::chrono::seconds(1)) / hz; }
constexpr auto kPresentMargin = std::chrono::microseconds(300);

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::array<std::uint32_t, kColourCount> colours{};
    Clock::duration frame_interval = RefreshInterval(kDefaultRefreshHz);
    Clock::time_point last_present{};
    // What an update costs, from the recent ones: a timed wait starts none it cannot finish.
    Clock::duration present_cost{};
    bool exposed = false;
    std::uint64_t uploaded_draw_count = 0;
};

Video& V() {
    static Video video;
    return video;
}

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
    if (SDL_GetWindowDisplayMode(V().window, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    V().frame_interval = RefreshInterval(hz);
}

bool CreateWindow() {
    auto& v = V();
    const int scale = WindowScale();
    v.window =
        SDL_CreateWindow("Vrandolk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidthPx * scale, kScreenHeightPx * scale, SDL_WINDOW_RESIZABLE);
    if (v.window == nullptr) return false;
    SDL_SetWindowMinimumSize(v.window, kScreenWidthPx, kScreenHeightPx);
    // No vsync: the program thread must not block in a present; the refresh throttle paces it.
    v.renderer = SDL_CreateRenderer(v.window, -1, 0);
    if (v.renderer == nullptr) return false;
    v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidthPx, kScreenHeightPx);
    if (v.texture == nullptr) return false;
    for (int i = 0; i < kColourCount; ++i) {
        const Rgb c = kVgaPalette[i];
        v.colours[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    ReadRefreshRate();
    return true;
}

void Upload() {
    auto& v = V();
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.texture, nullptr, &target, &pitch) != 0) return;
    const auto& pixels = Graphics().pixels;
    for (int y = 0; y < kScreenHeightPx; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = &pixels[static_cast<std::size_t>(y) * kScreenWidthPx];
        for (int x = 0; x < kScreenWidthPx; ++x) row[x] = v.colours[source[x] & 0x0F];
    }
    SDL_UnlockTexture(v.texture);
    v.uploaded_draw_count = Graphics().draw_count;
}

void Present(Clock::time_point now) {
    auto& v = V();
    if (Graphics().draw_count != v.uploaded_draw_count) Upload();
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(v.renderer, &out_w, &out_h);
    const ImageRect fit = FitImage(out_w, out_h);
    const SDL_Rect target{fit.x, fit.y, fit.w, fit.h};
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
    SDL_RenderCopy(v.renderer, v.texture, nullptr, &target);
    SDL_RenderPresent(v.renderer);
    v.exposed = false;
    v.last_present = now;
    // Spikes (the first update, a busy display server) are remembered, and slowly forgotten.
    const Clock::duration cost = Clock::now() - now;
    v.present_cost = std::max(cost, v.present_cost - v.present_cost / 8);
}

}  // namespace

bool VideoOpen() { return V().window != nullptr; }

bool PresentPending() {
    return VideoOpen() && (Graphics().draw_count != V().uploaded_draw_count || V().exposed);
}

Clock::time_point NextPresentAt() { return V().last_present + V().frame_interval; }

Clock::duration FrameInterval() { return V().frame_interval; }

bool PresentFits(Clock::time_point at, Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return true;
    return at + V().present_cost + kPresentMargin <= deadline;
}

void PresentIfDue(Clock::time_point now, Clock::time_point deadline) {
    if (PresentPending() && now >= NextPresentAt() && PresentFits(now, deadline)) Present(now);
}

void MarkExposed() { V().exposed = true; }

void CloseVideo() {
    auto& v = V();
    if (v.texture != nullptr) SDL_DestroyTexture(v.texture);
    if (v.renderer != nullptr) SDL_DestroyRenderer(v.renderer);
    if (v.window != nullptr) SDL_DestroyWindow(v.window);
    v = Video{};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform::sdl

int OpenGraphics(std::int16_t, std::int16_t, std::string_view) {
    using namespace platform::sdl;
    if (VideoOpen()) {
        platform::ResetGraphics();
        return 0;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    if (FellBackToInvisibleDriver() || !CreateWindow()) {
        CloseVideo();
        return -1;
    }
    SDL_StartTextInput();
    OpenAudioOnce();
    platform::ResetGraphics();
    PresentIfDue(Clock::now());
    return 0;
}

void CloseGraphics() { platform::sdl::CloseVideo(); }
