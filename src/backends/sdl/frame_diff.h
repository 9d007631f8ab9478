// What changed on the screen since it was last put in the window, as a few rectangles: a
// present sends only those, where sending the whole picture would cost most of a letter's pass.
#pragma once

#include <array>

#include "backends/sdl/window_geometry.h"
#include "gfx/framebuffer.h"

namespace platform::sdl {

struct FrameChanges {
    static constexpr int kMaxRects = 8;
    std::array<ImageRect, kMaxRects> rects{};
    int count = 0;
};

// Bands of changed rows, each as wide as its changed columns. Bands a few rows apart are
// joined, and past kMaxRects the last band takes in the rest.
FrameChanges ChangedRects(const gfx::ScreenChanges& changes);

}  // namespace platform::sdl
