"""The window's size: opened at a whole multiple that fits the screen, resized freely, the
image kept sharp and centred. The key echo's mark, a light grey square (0, 0)-(15, 15), shows
where the image lies."""

import harness


def block_colours(window, shot, x, y):
    """The colours of every screen pixel of the program's pixel (x, y)."""
    left, top = window.left + x * window.scale, window.top + y * window.scale
    return {shot.rgb(left + dx, top + dy)
            for dx in range(window.scale) for dy in range(window.scale)}


class LargeScreenTest(harness.WindowTestCase):
    SCREEN = (1600, 1200)

    def test_opens_at_twice_the_size_with_sharp_pixels(self):
        program = self.start(binary=harness.KEY_ECHO)
        shot = program.wait_for_colour(0, 0, "LightGray")
        window = program.window
        self.assertEqual((window.width, window.height, window.scale), (1280, 960, 2))
        for (x, y), colour in {(0, 0): "LightGray", (15, 15): "LightGray", (16, 15): "Black",
                               (15, 16): "Black", (639, 479): "Black"}.items():
            self.assertEqual(block_colours(window, shot, x, y), {harness.PALETTE[colour]},
                             f"pixel ({x}, {y})")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)


class ResizeTest(harness.WindowTestCase):
    def test_a_resized_window_keeps_the_image_whole_and_centred(self):
        program = self.start(binary=harness.KEY_ECHO)
        program.wait_for_colour(0, 0, "LightGray")
        self.display.run("xdotool", "windowsize", program.window.id, "1000", "700")
        harness.wait_for(lambda: program.find_window().width == 1000, 10, "the new size")
        shot = program.wait_for_colour(0, 0, "LightGray")
        window = program.window
        self.assertEqual((window.left - window.x, window.top - window.y), (180, 110))
        # Black bands around the image, which is drawn as before.
        self.assertEqual(shot.rgb(window.left - 1, window.top), harness.PALETTE["Black"])
        self.assertEqual(shot.rgb(window.left, window.top - 1), harness.PALETTE["Black"])
        self.assertEqual(window.colour(shot, 15, 15), "LightGray")
        self.assertEqual(window.colour(shot, 16, 15), "Black")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
