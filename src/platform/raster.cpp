// The drawing operations of the graphics service, on the shared framebuffer.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"

namespace platform {
namespace {

using Pattern = std::array<std::uint8_t, 8>;

// 8 x 8 patterns, bit 7 leftmost, aligned to the screen; clear bits paint Black.
Pattern PatternBits(std::uint16_t pattern) {
    switch (pattern) {
        case LightBackslashFill:  // thin lines falling to the right
            return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
        case InterleaveFill:  // interleaving lines
            return {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};
        case CloseDotFill:  // closely spaced dots
            return {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
        default:
            return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
}

bool OnScreen(int x, int y) {
    return x >= 0 && x < kScreenWidthPx && y >= 0 && y < kScreenHeightPx;
}

void Plot(int x, int y, std::uint8_t colour) {
    if (OnScreen(x, y))
        Graphics().pixels[static_cast<std::size_t>(y) * kScreenWidthPx + x] = colour;
}

void Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}  // namespace
}  // namespace platform

using platform::Graphics;

void SetDrawColor(std::uint8_t colour) { Graphics().draw_colour = colour & 0x0F; }

void SetFillStyle(std::uint16_t pattern, std::uint16_t colour) {
    Graphics().fill_pattern = pattern;
    Graphics().fill_colour = static_cast<std::uint8_t>(colour & 0x0F);
}

void FillBar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    auto& state = Graphics();
    const platform::Pattern bits = platform::PatternBits(state.fill_pattern);
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            const bool set = (bits[y & 7] >> (7 - (x & 7))) & 1;
            platform::Plot(x, y, set ? state.fill_colour : Black);
        }
    }
    ++state.draw_count;
}

void OutlinedBar(int x1, int y1, int x2, int y2) {
    FillBar(x1, y1, x2, y2);
    const std::uint8_t colour = Graphics().draw_colour;
    platform::Line(x1, y1, x2, y1, colour);
    platform::Line(x1, y2, x2, y2, colour);
    platform::Line(x1, y1, x1, y2, colour);
    platform::Line(x2, y1, x2, y2, colour);
}

void DrawLine(int x1, int y1, int x2, int y2) {
    platform::Line(x1, y1, x2, y2, Graphics().draw_colour);
    ++Graphics().draw_count;
}

void SetTextCentred() { Graphics().text_centred = true; }

void DrawText(int x, int y, std::string_view text) {
    auto& state = Graphics();
    const int n = static_cast<int>(text.size());
    const int left = state.text_centred ? x - 4 * n : x;
    const int top = state.text_centred ? y - 4 : y;
    for (int i = 0; i < n; ++i) {
        const platform::Glyph& glyph = platform::kCp437Font[static_cast<std::uint8_t>(text[i])];
        for (int row = 0; row < platform::kGlyphSizePx; ++row) {
            for (int col = 0; col < platform::kGlyphSizePx; ++col) {
                if ((glyph[row] >> (7 - col)) & 1) {
                    platform::Plot(left + 8 * i + col, top + row, state.draw_colour);
                }
            }
        }
    }
    ++state.draw_count;
}
