// The drawing operations of the graphics service, on the shared framebuffer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

void MarkDrawn(int top, int bottom) {
    auto& state = Graphics();
    state.drawn_top = std::max(0, std::min(state.drawn_top, top));
    state.drawn_bottom = std::min(kScreenHeightPx - 1, std::max(state.drawn_bottom, bottom));
}

// Callers look the framebuffer up once, not for every pixel.
void Plot(std::uint8_t* pixels, int x, int y, std::uint8_t colour) {
    if (OnScreen(x, y)) pixels[static_cast<std::size_t>(y) * kScreenWidthPx + x] = colour;
}

// A row's pixels left..right (on screen) in the colours of `row`, by x & 7: whole words where
// the screen's 8-pixel cells lie inside.
void FillRow(std::uint8_t* out, int left, int right, const Pattern& row) {
    std::uint64_t word;
    std::memcpy(&word, row.data(), sizeof word);
    int x = left;
    for (; x <= right && (x & 7) != 0; ++x) out[x] = row[x & 7];
    for (; x + 7 <= right; x += 8) std::memcpy(out + x, &word, sizeof word);
    for (; x <= right; ++x) out[x] = row[x & 7];
}

void Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    MarkDrawn(std::min(y1, y2), std::max(y1, y2));
    std::uint8_t* pixels = Graphics().pixels.data();
    // The frames and outlines are all level or upright lines: those go straight in.
    if (y1 == y2 || x1 == x2) {
        const int left = std::max(std::min(x1, x2), 0);
        const int right = std::min(std::max(x1, x2), kScreenWidthPx - 1);
        const int top = std::max(std::min(y1, y2), 0);
        const int bottom = std::min(std::max(y1, y2), kScreenHeightPx - 1);
        if (left > right || top > bottom) return;
        for (int y = top; y <= bottom; ++y) {
            std::memset(pixels + static_cast<std::size_t>(y) * kScreenWidthPx + left, colour,
                        static_cast<std::size_t>(right - left + 1));
        }
        return;
    }
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(pixels, x1, y1, colour);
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
    platform::MarkDrawn(y1, y2);
    const platform::Pattern bits = platform::PatternBits(state.fill_pattern);
    // Row by row within the screen; the pattern stays aligned to the screen.
    const int left = std::max(x1, 0);
    const int right = std::min(x2, platform::kScreenWidthPx - 1);
    for (int y = std::max(y1, 0); y <= std::min(y2, platform::kScreenHeightPx - 1); ++y) {
        platform::Pattern row{};
        for (int i = 0; i < 8; ++i)
            row[i] = (bits[y & 7] >> (7 - i)) & 1 ? state.fill_colour : Black;
        platform::FillRow(&state.pixels[static_cast<std::size_t>(y) * platform::kScreenWidthPx],
                          left, right, row);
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
    platform::MarkDrawn(top, top + platform::kGlyphSizePx - 1);
    std::uint8_t* pixels = state.pixels.data();
    for (int i = 0; i < n; ++i) {
        const platform::Glyph& glyph = platform::kCp437Font[static_cast<std::uint8_t>(text[i])];
        for (int row = 0; row < platform::kGlyphSizePx; ++row) {
            for (int col = 0; col < platform::kGlyphSizePx; ++col) {
                if ((glyph[row] >> (7 - col)) & 1) {
                    platform::Plot(pixels, left + 8 * i + col, top + row, state.draw_colour);
                }
            }
        }
    }
    ++state.draw_count;
}
