#include "backends/sdl/frame_diff.h"

#include <algorithm>

namespace platform::sdl {
namespace {

// Fewer, taller rectangles cost less than the rows between them.
constexpr int kJoinGapRows = 8;

}  // namespace

FrameChanges ChangedRects(const gfx::ScreenChanges& changes) {
    FrameChanges result;
    int band_end_y = 0;  // one past the last changed row of the current band
    for (int y = changes.top; y <= changes.bottom; ++y) {
        const gfx::RowChange& row = changes.rows[static_cast<std::size_t>(y)];
        if (row.first > row.last) continue;
        const bool joins = result.count > 0 && (y - band_end_y < kJoinGapRows ||
                                                result.count == FrameChanges::kMaxRects);
        if (!joins) {
            result.rects[result.count++] = ImageRect{row.first, y, row.last - row.first + 1, 1};
        } else {
            ImageRect& band = result.rects[result.count - 1];
            const int x2 = std::max(band.x + band.w, row.last + 1);
            band.x = std::min<int>(band.x, row.first);
            band.w = x2 - band.x;
            band.h = y + 1 - band.y;
        }
        band_end_y = y + 1;
    }
    return result;
}

}  // namespace platform::sdl
