"""--announce in the real window: what changes on the screen is said through the speech service
as it changes, a tone's frequency only once no key followed it for half a second, and without a
speech service the program says so once and plays on silent."""

import shutil
import tempfile
import time

import harness
from speech_service import SpeechService

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle


class VoiceTest(harness.WindowTestCase):
    def started(self, address):
        program = self.start(args=("--announce",), env={"SPEECHD_ADDRESS": address})
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program

    def test_the_screen_s_changes_are_said(self):
        folder = tempfile.mkdtemp(prefix="vrandolk-voice-")
        self.addCleanup(shutil.rmtree, folder, True)
        service = SpeechService(folder)
        self.addCleanup(service.close)
        program = self.started(service.address)
        program.key("bracketright")
        service.wait_for("Delay 110 milliseconds.")
        # 100 Hz steps; b is 100 Hz, c 200, d 300: keys in a row leave only the last readout.
        program.key("1", "b")
        service.wait_for("100 hertz.")
        program.key("c", "d")
        said = service.wait_for("300 hertz.")
        self.assertNotIn("200 hertz.", said)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        said = service.wait_for("Vrandolk has ended.")
        self.assertEqual(said.count("100 hertz."), 1, said)

    def test_without_a_speech_service_one_line_says_so(self):
        folder = tempfile.mkdtemp(prefix="vrandolk-voice-")
        self.addCleanup(shutil.rmtree, folder, True)
        program = self.started(f"unix_socket:{folder}/nobody.sock")
        program.key("bracketright", "1", "b")
        time.sleep(1)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        lines = [line for line in program.stderr().splitlines() if line.startswith("vrandolk")]
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("vrandolk: no speech service ("), lines)
        self.assertTrue(lines[0].endswith("), the announcements stay silent"), lines)
