"""The program in its window sounding the PC speaker (--speaker pcspkr=DEVICE, the device a FIFO
read beside it): keys and a playback reach it as tones in Hz, the sound card stays closed, and
every end of the program leaves the speaker silent, a stop (Ctrl+Z) as well."""

import os
import shutil
import signal
import tempfile
import time

import harness
from speaker_reader import SpeakerReader

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle
# One step of 440 Hz that lasts as long as a step can; three steps of one pitch.
LONG_STEP_SONG = b"-\r\n" * 6 + b"65535\r\n440\r\n"
SAME_PITCH_SONG = b"-\r\n" * 6 + b"600\r\n660\r\n660\r\n660\r\n"


class PcSpeakerTest(harness.WindowTestCase):
    def started(self, song=None):
        folder = tempfile.mkdtemp(prefix="vrandolk-pcspkr-")  # apart from the program's own
        self.addCleanup(shutil.rmtree, folder, True)
        reader = SpeakerReader(os.path.join(folder, "speaker"), "fifo")
        self.addCleanup(reader.close)
        program = self.start(args=("--speaker", "pcspkr=" + reader.path))
        if song is not None:
            with open(os.path.join(program.workdir, "output.raw"), "wb") as f:
                f.write(song)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program, reader

    def assert_card_closed(self, program):
        self.assertFalse(os.path.exists(program.sound_path), "the sound card was opened")

    def test_keys_and_playback_sound_it_and_every_end_silences_it(self):
        # Esc is read once the playback's step is over, the others end it in the middle.
        ends = {"close": 0, "SIGTERM": 0, "SIGINT": 0, "SIGHUP": -signal.SIGHUP}
        for how, code in ends.items():
            with self.subTest(how):
                program, reader = self.started(LONG_STEP_SONG)
                program.key("1", "t")  # 19 letters of 100 Hz, for the length of a key's tone
                self.assertEqual(reader.wait_for(3), [0, 1900, 0])  # silent from the start
                program.key("F3", "space")
                self.assertEqual(reader.wait_for(4), [0, 1900, 0, 440])
                time.sleep(0.2)
                if how == "close":
                    program.close_window()
                else:
                    program.process.send_signal(getattr(signal, how))
                self.assertEqual(program.wait(), code, program.stderr())
                self.assertEqual(reader.settle(), [0, 1900, 0, 440, 0])
                self.assertEqual(program.stderr(), "")
                self.assert_card_closed(program)
                program.close()  # its window goes before the next one's is looked for

    def test_esc_after_a_playback(self):
        program, reader = self.started(SAME_PITCH_SONG)
        program.key("F3", "space")
        self.assertEqual(reader.wait_for(3, timeout=5), [0, 660, 0])
        program.key("Escape")
        self.assertEqual(program.wait(), 0, program.stderr())
        self.assertEqual(reader.settle(), [0, 660, 0])
        self.assert_card_closed(program)

    def test_a_stop_silences_it_until_the_next_tone(self):
        program, reader = self.started(SAME_PITCH_SONG)
        program.key("F3", "space")
        self.assertEqual(reader.wait_for(2), [0, 660])
        program.process.send_signal(signal.SIGTSTP)
        self.assertEqual(reader.wait_for(3), [0, 660, 0])
        program.process.send_signal(signal.SIGCONT)
        # The next step has the same pitch, and is told again after the silence.
        self.assertEqual(reader.wait_for(4, timeout=5), [0, 660, 0, 660])
        program.key("Escape")
        self.assertEqual(program.wait(), 0, program.stderr())
        self.assertEqual(reader.settle()[-1], 0)

    def test_a_refused_speaker_leaves_the_card(self):
        program = self.start(args=("--speaker", "pcspkr=/nonexistent/speaker"))
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        program.key("1", "t")
        time.sleep(0.4)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        lines = [line for line in program.stderr().splitlines() if line.startswith("vrandolk:")]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("/nonexistent/speaker (No such file or directory)", lines[0])
        self.assertTrue(any(program.sound()), "the card played nothing")

    def test_a_speaker_that_stops_taking_tones_is_said_once_and_the_program_goes_on(self):
        folder = tempfile.mkdtemp(prefix="vrandolk-pcspkr-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "speaker")
        os.mkfifo(path)
        reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        program = self.start(args=("--speaker", "pcspkr=" + path))
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        os.close(reader)  # its listener goes away
        program.key("1", "t", "u", "v")
        time.sleep(0.4)
        program.key("Escape")
        self.assertEqual(program.wait(), 0, program.stderr())
        lines = [line for line in program.stderr().splitlines() if line.startswith("vrandolk:")]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(f"the PC speaker {path} takes no more tones (Broken pipe)", lines[0])
        self.assert_card_closed(program)
