// Draws the program's icon with its own raster and font, in its 16 colours, and writes it as
// the PNGs of the hicolor icon theme and as an SVG of the same pixels.
//   make_icons OUTPUT_DIR
// writes OUTPUT_DIR/SIZE.png for each size and OUTPUT_DIR/scalable.svg.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "backends/headless/png.h"
#include "gfx/framebuffer.h"
#include "platform/graphics.h"
#include "platform/hardware.h"

namespace {

using namespace platform;  // the colours and the drawing calls

// The art is drawn on this colour and never uses it: those pixels are the transparent
// background, as a sprite's key colour was.
constexpr std::uint8_t kTransparent = LightMagenta;

// Two drawings: one for the smallest size, where every pixel counts, and one for the rest.
constexpr int kSmallPx = 16;
constexpr int kLargePx = 32;
// The large art starts right of the small one on the framebuffer.
constexpr int kLargeLeft = 64;

struct Size {
    int px;
    int art_left;
    int art_px;  // the art is scaled up by a whole factor, pixel for pixel
};
constexpr Size kSizes[] = {{16, 0, kSmallPx},
                           {32, kLargeLeft, kLargePx},
                           {48, 0, kSmallPx},
                           {64, kLargeLeft, kLargePx},
                           {128, kLargeLeft, kLargePx},
                           {256, kLargeLeft, kLargePx},
                           // the browser page's, to be installed as an app
                           {192, kLargeLeft, kLargePx},
                           {512, kLargeLeft, kLargePx}};

void Bar(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    SetFillStyle(SolidFill, colour);
    FillBar(x1, y1, x2, y2);
}

void Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    SetDrawColor(colour);
    DrawLine(x1, y1, x2, y2);
}

// A tile of the screen's blue with a corner cut off each side, lit from the top left.
void Tile(int left, int size) {
    const int right = left + size - 1;
    const int bottom = size - 1;
    Bar(left + 1, 1, right - 1, bottom - 1, Blue);
    Line(left + 1, 0, right - 1, 0, LightBlue);
    Line(left, 1, left, bottom - 1, LightBlue);
    Line(left + 1, bottom, right - 1, bottom, Black);
    Line(right, 1, right, bottom - 1, Black);
}

// A key of the on-screen keyboard, lit as a pressed key is, with a glyph on it.
void Key(int x1, int y1, int x2, int y2, std::uint8_t glyph) {
    Bar(x1, y1, x2, y2, Green);
    Line(x1, y1, x2, y1, LightGreen);
    Line(x1, y1, x1, y2, LightGreen);
    Line(x1 + 1, y2, x2, y2, Black);
    Line(x2, y1 + 1, x2, y2, Black);
    SetDrawColor(White);
    const char text[] = {static_cast<char>(glyph), '\0'};
    DrawText((x1 + x2 + 1) / 2 - 4, (y1 + y2 + 1) / 2 - 4, text);
}

// The speaker's square wave, as the tone graph would show it.
void Wave(int left, int right, int high, int low, int half_period, std::uint8_t colour) {
    bool up = true;
    for (int x = left; x < right; x += half_period) {
        const int end = std::min(x + half_period, right);
        const int y = up ? high : low;
        Line(x, y, end, y, colour);
        if (end < right) Line(end, high, end, low, colour);
        up = !up;
    }
}

constexpr std::uint8_t kTwoNotes = 14;  // code page 437's beamed quavers

void DrawSmall() {
    Tile(0, kSmallPx);
    Key(2, 2, 13, 13, kTwoNotes);
}

void DrawLarge() {
    const int left = kLargeLeft;
    Tile(left, kLargePx);
    Wave(left + 4, left + 27, 4, 9, 5, Yellow);
    Key(left + 6, 13, left + 25, 27, kTwoNotes);
}

headless::IndexedImage Scaled(const Size& size) {
    headless::IndexedImage image{size.px, size.px, {}};
    const int factor = size.px / size.art_px;
    for (int y = 0; y < size.px; ++y) {
        for (int x = 0; x < size.px; ++x) {
            image.pixels.push_back(gfx::PixelAt(size.art_left + x / factor, y / factor));
        }
    }
    return image;
}

// One rectangle per run of a colour along a row: the same pixels, crisp at any size.
std::string Svg() {
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kLargePx << "\" height=\""
        << kLargePx << "\" viewBox=\"0 0 " << kLargePx << ' ' << kLargePx
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < kLargePx; ++y) {
        for (int x = 0; x < kLargePx;) {
            const std::uint8_t colour = gfx::PixelAt(kLargeLeft + x, y);
            int run = 1;
            while (x + run < kLargePx && gfx::PixelAt(kLargeLeft + x + run, y) == colour) {
                ++run;
            }
            if (colour != kTransparent) {
                const platform::Rgb& rgb = platform::kVgaPalette[colour];
                char fill[8];
                std::snprintf(fill, sizeof fill, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
                svg << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run
                    << "\" height=\"1\" fill=\"" << fill << "\"/>\n";
            }
            x += run;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_icons OUTPUT_DIR\n";
        return 64;
    }
    const std::string dir = argv[1];
    gfx::ResetGraphics();
    Bar(0, 0, platform::kScreenWidthPx - 1, platform::kScreenHeightPx - 1, kTransparent);
    DrawSmall();
    DrawLarge();
    for (const Size& size : kSizes) {
        const std::string path = dir + "/" + std::to_string(size.px) + ".png";
        if (!headless::WritePng(path, Scaled(size), kTransparent)) {
            std::cerr << "make_icons: cannot write " << path << "\n";
            return 73;
        }
    }
    std::ofstream svg(dir + "/scalable.svg", std::ios::trunc);
    svg << Svg();
    if (!svg) {
        std::cerr << "make_icons: cannot write " << dir << "/scalable.svg\n";
        return 73;
    }
    return 0;
}
