"""Closing the window or SIGTERM ends the program as Esc does, at once, whatever it is doing:
loading a song of gigabytes, waiting out a playback step of 65535 ms, or waiting for a key in
the field editor. A generous bound stands for "at once" on a slow machine; what it took is
printed."""

import os
import sys
import time

import harness

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle
SONG_OF_ONE_LONG_STEP = b"-\r\n" * 6 + b"65535\r\n440\r\n"
# A sparse file of NUL bytes: one line, read to its end by a load for several seconds.
LONG_SONG_BYTES = 32 << 30
ENDS_WITHIN_S = 2.0


class EndsTest(harness.WindowTestCase):
    def started(self, files=None):
        program = self.start()
        for name, content in (files or {}).items():
            path = os.path.join(program.workdir, name)
            with open(path, "wb") as f:
                if isinstance(content, int):
                    f.truncate(content)
                else:
                    f.write(content)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program

    def end_and_time(self, program, how):
        started = time.monotonic()
        if how == "sigterm":
            program.terminate()
        else:
            program.close_window()
        code = program.wait(timeout=10)
        took = time.monotonic() - started
        print(f"\n  ended by {how} in {took * 1000:.0f} ms", file=sys.stderr, end=" ")
        self.assertEqual(code, 0)
        self.assertLess(took, ENDS_WITHIN_S)
        self.assertNotIn("Runtime error", program.stderr())
        return took

    def test_during_a_long_load(self):
        for how in ("sigterm", "close"):
            with self.subTest(how):
                program = self.started({"output.raw": LONG_SONG_BYTES})
                program.key("F3")
                time.sleep(0.3)
                self.assertIsNone(program.process.poll(), "the load is still going")
                self.end_and_time(program, how)
                self.assertFalse(os.path.exists(os.path.join(program.workdir, "vrandolk.tmp")),
                                 "the working file is deleted, as by Esc")

    def test_during_a_long_playback_step(self):
        for how in ("sigterm", "close"):
            with self.subTest(how):
                program = self.started({"output.raw": SONG_OF_ONE_LONG_STEP})
                program.key("F3", "space")
                program.wait_for_colour(*STOP_INDICATOR, "LightGray")  # playing
                time.sleep(0.2)
                self.end_and_time(program, how)
                self.assertFalse(os.path.exists(os.path.join(program.workdir, "vrandolk.tmp")))

    def test_while_the_editor_waits_for_a_key(self):
        for how in ("sigterm", "close"):
            with self.subTest(how):
                program = self.started()
                program.key("F1")
                program.wait_for_colour(*STOP_INDICATOR, "LightGray")  # editing
                time.sleep(0.2)
                self.end_and_time(program, how)
