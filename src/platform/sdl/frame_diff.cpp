#include "platform/sdl/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {
namespace {

// Fewer, taller rectangles cost less than the rows between them.
constexpr int kJoinGapRows = 8;

}  // namespace

FrameChanges FindChanges(const std::uint8_t* shown, const std::uint8_t* now, int width,
                         int first_row, int last_row) {
    FrameChanges changes;
    int band_end_y = 0;  // one past the last changed row of the current band
    for (int y = first_row; y <= last_row; ++y) {
        const std::uint8_t* a = shown + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint8_t* b = now + static_cast<std::ptrdiff_t>(y) * width;
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
        int first = 0;
        while (a[first] == b[first]) ++first;
        int last = width - 1;
        while (a[last] == b[last]) --last;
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
