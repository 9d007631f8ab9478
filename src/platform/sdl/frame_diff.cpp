#include "platform/sdl/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {
namespace {

// Fewer, taller rectangles cost less than the rows between them.
constexpr int kJoinGapRows = 8;

std::uint64_t Word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first and the last column where two rows that differ do, a word at a time.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, int width) {
    int x = 0;
    while (x + 8 <= width && Word(a + x) == Word(b + x)) x += 8;
    while (a[x] == b[x]) ++x;
    return x;
}

int LastDifference(const std::uint8_t* a, const std::uint8_t* b, int width) {
    int end = width;
    while (end >= 8 && Word(a + end - 8) == Word(b + end - 8)) end -= 8;
    int x = end - 1;
    while (a[x] == b[x]) --x;
    return x;
}

}  // namespace

FrameChanges FindChanges(const std::uint8_t* shown, const std::uint8_t* now, int width,
                         int first_row, int last_row) {
    FrameChanges changes;
    int band_end_y = 0;  // one past the last changed row of the current band
    for (int y = first_row; y <= last_row; ++y) {
        const std::uint8_t* a = shown + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint8_t* b = now + static_cast<std::ptrdiff_t>(y) * width;
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
        const int first = FirstDifference(a, b, width);
        const int last = LastDifference(a, b, width);
        const bool joins = changes.count > 0 && (y - band_end_y < kJoinGapRows ||
                                                 changes.count == FrameChanges::kMaxRects);
        if (!joins) {
            changes.rects[changes.count++] = ImageRect{first, y, last - first + 1, 1};
        } else {
            ImageRect& band = changes.rects[changes.count - 1];
            const int x2 = std::max(band.x + band.w, last + 1);
            band.x = std::min(band.x, first);
            band.w = x2 - band.x;
            band.h = y + 1 - band.y;
        }
        band_end_y = y + 1;
    }
    return changes;
}

}  // namespace platform::sdl
