"""The window's size: opened at a whole multiple that fits the screen, resized freely, the
image kept sharp and centred. The key echo's mark, a light grey square (0, 0)-(15, 15), shows
where the image lies."""

import os
import subprocess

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


class FullScreenTest(harness.WindowTestCase):
    """--fullscreen fills the display; Alt+Enter goes back to the window and again, and the
    program never sees it: no recording starts. Full screen is the window manager's to give,
    so a small one runs on this display."""

    STOP_INDICATOR = (412, 70)
    RECORD_INDICATOR = (412, 57)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        env = dict(os.environ, DISPLAY=cls.display.name)
        cls.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.window_manager.terminate()
        cls.window_manager.wait(timeout=10)
        super().tearDownClass()

    def test_fullscreen_and_alt_enter(self):
        program = self.start(args=["--fullscreen"])
        program.wait_for_colour(*self.STOP_INDICATOR, "LightGreen")
        self.assertEqual((program.window.width, program.window.height), self.SCREEN)
        self.assertEqual(program.window.scale, 1)
        program.key("alt+Return")
        harness.wait_for(lambda: program.find_window().width < self.SCREEN[0], 10, "the window")
        program.key("alt+Return")
        harness.wait_for(lambda: program.find_window().width == self.SCREEN[0], 10,
                         "full screen again")
        shot = program.wait_for_colour(*self.STOP_INDICATOR, "LightGreen")
        x, y = self.RECORD_INDICATOR
        ring = {program.window.colour(shot, x + dx, y + dy)
                for dx in range(-4, 4) for dy in range(-4, 4)}
        self.assertNotIn("LightGreen", ring, "the record indicator stays dim")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertFalse(os.path.exists(os.path.join(program.workdir, "vrandolk.tmp")),
                         "Enter never came: nothing was recorded")
