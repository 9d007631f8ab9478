"""The program in its real window: start-up, the screen, tones, the ends of the program, and a
whole session of recording, playing, saving and loading."""

import os
import shutil
import signal
import tempfile
import time

import golden
import harness
import sound
from harness import SCREEN_H, SCREEN_W

GRAPHICS_FAILURE = "Nelze zavest VGA rezim 640x480x16"
STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle


class ProgramTest(harness.WindowTestCase):
    def started(self, **options):
        program = self.start(**options)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program

    def test_banner_then_the_window(self):
        program = self.started()
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        lines = program.stdout().splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(lines[0].startswith("Vrandolk v1.0" + " " * 10), lines[0])
        self.assertEqual(lines[1], "\u25a0 Nahravam ...")
        self.assertNotIn(GRAPHICS_FAILURE, program.stderr())

    def test_ctrl_c_during_the_banner_ends_the_program_there(self):
        """The display is connected while the banner waits; Ctrl+C there still does what it
        does to any program in a terminal, and no window ever opens."""
        program = self.start()
        harness.wait_for(lambda: "Nahravam" in program.stdout(), 5, "the second line",
                         interval=0.005)
        program.process.send_signal(signal.SIGINT)
        self.assertEqual(program.wait(timeout=5), -signal.SIGINT)
        windows = self.display.run("xdotool", "search", "--all", "--pid", str(program.pid),
                                   "--name", "Vrandolk", check=False).split()
        self.assertEqual(windows, [])

    def test_the_window_shows_the_screen_of_the_scenario_tests(self):
        program = self.started()
        width, height, palette, rows = golden.golden("first_pass")
        self.assertEqual((width, height), (SCREEN_W, SCREEN_H))

        def differences():
            shot = self.display.screenshot()
            return sum(program.window.rgb(shot, x, y) != palette[rows[y][x]]
                       for y in range(0, SCREEN_H) for x in range(0, SCREEN_W))

        # The first frames may still be on their way.
        harness.wait_for(lambda: differences() == 0, 5, "the golden picture in the window")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)

    def test_digits_and_letters_sound_the_tone_table(self):
        program = self.started()
        for keys in (["1", "t"], ["shift+z"], ["5", "c"], ["0", "z"], ["9", "Up"],
                     ["0"] + ["plus"] * 9 + ["c"]):
            program.key(*keys)
            time.sleep(0.35)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        played = sound.tones(program.sound())
        # t at 100 Hz per letter, Z doubled, c at 500, z at step 0 is silent, Up is 2 x H, and
        # c at step 9 is 18 Hz, which leaves the speaker as it was.
        expected = [1900, 5000, 1000, 12600]
        self.assertEqual(len(played), len(expected), played)
        for tone, hz in zip(played, expected):
            self.assert_tone(tone, hz, 0.100)

    def test_closing_the_window_ends_with_exit_code_0(self):
        program = self.started()
        program.key("1", "b")  # while a tone sounds
        program.close_window()
        self.assertEqual(program.wait(), 0)
        self.assertNotIn("Runtime error", program.stderr())

    def test_sigterm_ends_as_a_closed_window(self):
        program = self.started()
        program.terminate()
        self.assertEqual(program.wait(), 0)

    def test_without_a_display_graphics_fail_to_open(self):
        program = self.start(with_display=False)
        self.assertEqual(program.wait(), 1)
        # SDL may say why itself first.
        self.assertEqual(program.stderr().splitlines()[-1], GRAPHICS_FAILURE)
        self.assertEqual(len(program.stdout().splitlines()), 2)

    def test_without_a_sound_device_it_runs_silently(self):
        program = self.started(env={"SDL_AUDIODRIVER": "no-such-driver"})
        program.key("1", "c", "Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(len(program.stderr().splitlines()), 1, program.stderr())


class SessionTest(harness.WindowTestCase):
    """Name a song and two of its fields, record a melody, play it, save it, quit; start again,
    load it and play it: the same tones."""

    SONG = ("Art\r\nTune\r\n-\r\n-\r\n-\r\n-\r\n100\r\n200\r\n400\r\n600\r\n").encode()

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="vrandolk-session-")
        self.addCleanup(shutil.rmtree, self.workdir, True)

    def play_and_measure(self, program):
        program.key("space")
        time.sleep(0.8)
        played = sound.tones(program.sound())
        self.assertTrue(played)
        pitches = sound.parts(program.sound(), played[-1])
        self.assertEqual(len(pitches), 3, pitches)
        for tone, hz in zip(pitches[:2], [200, 400]):
            self.assert_tone(tone, hz, 0.100)  # each step lasts the playback delay
        self.assert_tone(pitches[2], 600)  # the last sounds on until the next pass

    def test_record_play_save_quit_load_play(self):
        program = self.start(workdir=self.workdir)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        program.key("F1", "s", "o", "n", "g", "1", "Return")
        program.key("alt+1", "A", "r", "t", "Return", "alt+2", "T", "u", "n", "e", "Return")
        program.key("1", "Return")
        for letter in "ceg":
            program.key(letter)
            time.sleep(0.3)
        program.key("Return")
        time.sleep(0.2)
        self.play_and_measure(program)
        program.key("F2", "Escape")
        self.assertEqual(program.wait(), 0)
        with open(os.path.join(self.workdir, "song1.raw"), "rb") as f:
            self.assertEqual(f.read(), self.SONG)
        self.assertFalse(os.path.exists(os.path.join(self.workdir, "vrandolk.tmp")))

        again = self.start(workdir=self.workdir)
        again.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        again.key("F1", "s", "o", "n", "g", "1", "Return", "F3")
        time.sleep(0.2)
        self.play_and_measure(again)
        again.key("Escape")
        self.assertEqual(again.wait(), 0)


class SpeakerRuleTest(harness.WindowTestCase):
    """A step of 18 Hz or less changes nothing: the tone before it sounds on through it."""

    SONG = "-\r\n" * 6 + "100\r\n440\r\n18\r\n10\r\n880\r\n"

    def test_low_steps_let_the_tone_before_sound_on(self):
        workdir = tempfile.mkdtemp(prefix="vrandolk-speaker-")
        self.addCleanup(shutil.rmtree, workdir, True)
        with open(os.path.join(workdir, "output.raw"), "wb") as f:
            f.write(self.SONG.encode())
        program = self.start(workdir=workdir)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        program.key("F3")
        time.sleep(0.2)
        program.key("space")
        time.sleep(0.8)
        played = sound.tones(program.sound())
        self.assertTrue(played)
        pitches = sound.parts(program.sound(), played[-1])
        self.assertEqual(len(pitches), 2, pitches)
        self.assert_tone(pitches[0], 440, 0.300)  # its own step and the two low ones
        self.assert_tone(pitches[1], 880)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
