"""The song editor in the real window, keys typed as a user types them: F4 opens it, letters
and Shift, Ctrl and their arrows edit, each edit is in the working file at once, Ctrl+Z takes
one back, Esc leaves it without ending the program, and the main screen's Ctrl+Z takes the
visit back."""

import os
import shutil
import tempfile
import time

import harness

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle
# A pixel of the editor's list panel, where the main screen has its fields.
EDITOR_LIST = (8, 200)


def song(tones):
    return ("-\r\n" * 6 + "100\r\n" + "".join(f"{hz}\r\n" for hz in tones)).encode()


class EditorTest(harness.WindowTestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="vrandolk-editor-")
        self.addCleanup(shutil.rmtree, self.workdir, True)

    def working(self):
        with open(os.path.join(self.workdir, "vrandolk.tmp"), "rb") as f:
            return f.read()

    def wait_for_working(self, expected):
        harness.wait_for(lambda: os.path.exists(os.path.join(self.workdir, "vrandolk.tmp"))
                         and self.working() == expected, 10, f"the working file {expected!r}")

    def test_open_edit_undo_leave_and_take_the_visit_back(self):
        program = self.start(workdir=self.workdir)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        program.key("1", "Return", "b", "c", "d", "Return")  # a recording at 100 Hz steps
        self.wait_for_working(song([100, 200, 300]))
        program.key("F4")
        program.wait_for_colour(*EDITOR_LIST, "DarkGray")
        program.key("Down", "e")  # the second step
        self.wait_for_working(song([100, 400, 300]))
        program.key("shift+Down", "ctrl+Up")  # the third, a semitone up
        self.wait_for_working(song([100, 400, 318]))
        program.key("ctrl+z")
        self.wait_for_working(song([100, 400, 300]))
        program.key("Escape")
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        time.sleep(0.3)
        self.assertIsNone(program.process.poll(), "Esc in the editor ends nothing")
        program.key("ctrl+z")  # the main screen's: the visit taken back
        self.wait_for_working(song([100, 200, 300]))
        program.key("Escape")
        self.assertEqual(program.wait(), 0, program.stderr())
        self.assertFalse(os.path.exists(os.path.join(self.workdir, "vrandolk.tmp")))
