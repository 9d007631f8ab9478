// The screen both backends draw into: colour numbers, plus the graphics state that persists
// between calls. A pixel a test reads here is the pixel the window shows.
#pragma once

#include <array>
#include <cstdint>

#include "platform/hardware.h"

namespace platform {

struct GraphicsState {
    std::array<std::uint8_t, kScreenWidthPx * kScreenHeightPx> pixels{};
    std::uint8_t draw_colour = 15;
    std::uint16_t fill_pattern = 1;
    std::uint8_t fill_colour = 15;
    bool text_centred = false;
    // Counts the drawing calls: the window backend presents when it moved on.
    std::uint64_t draw_count = 0;
    // The rows drawn on since the window backend last looked (it empties the range, top past
    // bottom), so it compares only those with what it shows.
    int drawn_top = 0;
    int drawn_bottom = kScreenHeightPx - 1;
};

GraphicsState& Graphics();

// The state right after the graphics mode is set: a black screen, the default styles.
void ResetGraphics();

inline std::uint8_t PixelAt(int x, int y) {
    return Graphics().pixels[static_cast<std::size_t>(y) * kScreenWidthPx + x];
}

}  // namespace platform
