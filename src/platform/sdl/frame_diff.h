// What changed on the screen since it was last put in the window: a present sends only that,
// where sending the whole picture would cost most of a letter's pass.
#pragma once

#include <array>
#include <cstdint>

#include "platform/sdl/window_geometry.h"

namespace platform::sdl {

struct FrameChanges {
    static constexpr int kMaxRects = 8;
    std::array<ImageRect, kMaxRects> rects{};
    int count = 0;
};

// The rectangles of `now` that differ from `shown`, both `width` colour numbers a row, among
// the rows first_row to last_row: bands of changed rows, each as wide as its changed columns.
// Bands a few rows apart are joined, and past kMaxRects the last band takes in the rest.
FrameChanges FindChanges(const std::uint8_t* shown, const std::uint8_t* now, int width,
                         int first_row, int last_row);

}  // namespace platform::sdl
