"""The installed icons: each PNG the size its hicolor folder says, in the program's palette with
a transparent background, every size the same drawing, and the SVG the same pixels."""

import os
import re
import unittest
import xml.etree.ElementTree as ElementTree

import harness
import installed
from installed import APP_ID, ICON_SIZES, Png

VGA_PALETTE = list(harness.PALETTE.values())  # by colour number
SVG_NS = "{http://www.w3.org/2000/svg}"
LARGE_ART_PX, SMALL_ART_PX = 32, 16


class IconTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        hicolor = os.path.join(installed.prefix(), "share/icons/hicolor")
        cls.pngs = {n: Png(os.path.join(hicolor, f"{n}x{n}/apps/{APP_ID}.png"))
                    for n in ICON_SIZES}
        cls.svg_path = os.path.join(hicolor, f"scalable/apps/{APP_ID}.svg")

    def test_each_png_is_the_size_of_its_folder(self):
        for size, png in self.pngs.items():
            self.assertEqual((png.width, png.height), (size, size))

    def test_in_the_vga_palette_with_one_transparent_colour(self):
        for size, png in self.pngs.items():
            self.assertEqual(png.palette, VGA_PALETTE, size)
            # Transparency must come before the image data to count.
            self.assertLess(png.chunks.index("tRNS"), png.chunks.index("IDAT"), size)
            self.assertEqual(len(png.alpha), 16, size)
            self.assertEqual(sorted(set(png.alpha)), [0, 255], size)
            self.assertEqual(png.alpha.count(0), 1, size)

    def test_a_picture_on_a_transparent_background(self):
        for size, png in self.pngs.items():
            corners = [png.rgba(x, y) for x in (0, size - 1) for y in (0, size - 1)]
            self.assertEqual(corners, [None] * 4, size)
            self.assertIsNotNone(png.rgba(size // 2, size // 2), size)
            colours = {png.rgba(x, y) for y in range(size) for x in range(size)}
            self.assertGreaterEqual(len(colours), 5, size)  # something was drawn

    def test_every_size_is_its_drawing_scaled_pixel_for_pixel(self):
        for size, png in self.pngs.items():
            art_px = SMALL_ART_PX if size % LARGE_ART_PX else LARGE_ART_PX
            art = self.pngs[art_px]
            for y in range(size):
                for x in range(size):
                    self.assertEqual(png.rgba(x, y), art.rgba(x * art_px // size,
                                                              y * art_px // size),
                                     f"{size} px at ({x}, {y})")

    def svg_pixels(self):
        root = ElementTree.parse(self.svg_path).getroot()
        self.assertEqual(root.tag, SVG_NS + "svg")
        self.assertEqual(root.get("viewBox"), f"0 0 {LARGE_ART_PX} {LARGE_ART_PX}")
        pixels = [[None] * LARGE_ART_PX for _ in range(LARGE_ART_PX)]
        for rect in root.iter(SVG_NS + "rect"):
            x, y, width, height = (int(rect.get(k)) for k in ("x", "y", "width", "height"))
            fill = rect.get("fill")
            self.assertRegex(fill, r"^#[0-9a-f]{6}$")
            colour = tuple(int(fill[i:i + 2], 16) for i in (1, 3, 5))
            self.assertIn(colour, VGA_PALETTE)
            for row in range(y, y + height):
                for column in range(x, x + width):
                    self.assertIsNone(pixels[row][column], f"({column}, {row}) drawn twice")
                    pixels[row][column] = colour
        return pixels

    def test_the_svg_is_the_same_pixels(self):
        pixels = self.svg_pixels()
        png = self.pngs[LARGE_ART_PX]
        for y in range(LARGE_ART_PX):
            for x in range(LARGE_ART_PX):
                self.assertEqual(pixels[y][x], png.rgba(x, y), f"({x}, {y})")

    def test_the_svg_stays_crisp(self):
        with open(self.svg_path, encoding="utf-8") as f:
            self.assertTrue(re.search(r'shape-rendering="crispEdges"', f.read()))


if __name__ == "__main__":
    unittest.main()
