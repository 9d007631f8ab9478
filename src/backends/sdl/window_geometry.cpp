#include "backends/sdl/window_geometry.h"

#include <algorithm>

#include "platform/hardware.h"

namespace platform::sdl {
namespace {

// Title bar and borders of a typical window manager, with a little air.
constexpr int kFrameAllowanceW = 32;
constexpr int kFrameAllowanceH = 64;

}  // namespace

int OpeningScale(int usable_w, int usable_h) {
    const int by_width = (usable_w - kFrameAllowanceW) / kScreenWidthPx;
    const int by_height = (usable_h - kFrameAllowanceH) / kScreenHeightPx;
    return std::max(1, std::min(by_width, by_height));
}

ImageRect FitImage(int out_w, int out_h) {
    const int scale = std::min(out_w / kScreenWidthPx, out_h / kScreenHeightPx);
    int w = scale * kScreenWidthPx;
    int h = scale * kScreenHeightPx;
    if (scale < 1) {
        // Too small for the whole screen at its size: keep the shape, lose the sharpness.
        w = std::min(out_w, out_h * kScreenWidthPx / kScreenHeightPx);
        h = w * kScreenHeightPx / kScreenWidthPx;
    }
    return ImageRect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

}  // namespace platform::sdl
