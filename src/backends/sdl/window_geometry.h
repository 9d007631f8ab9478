// Where the 640 x 480 image goes in a window: whole multiples, nearest neighbour, letterboxed.
#pragma once

namespace platform::sdl {

struct ImageRect {
    int x, y, w, h;
    friend bool operator==(const ImageRect&, const ImageRect&) = default;
};

// The largest whole multiple of the screen that fits the usable desktop with room to spare
// for the window's frame; at least 1.
int OpeningScale(int usable_w, int usable_h);

// The image centred in an output of out_w x out_h pixels: the largest whole multiple that
// fits, or, in an output smaller than the screen, the screen shrunk to fit.
ImageRect FitImage(int out_w, int out_h);

}  // namespace platform::sdl
