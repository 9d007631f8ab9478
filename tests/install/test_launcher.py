"""The desktop entry's command, as a menu starts it: in a songs folder of the user's own, made
when missing and given the songs that come with the program while empty, where the program then
keeps its files."""

import os
import shlex
import shutil
import subprocess
import tempfile

import harness
import installed
from installed import APP_ID

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen once the start screen is up


class LauncherTest(harness.WindowTestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vrandolk-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        # Where a menu happens to start it; the program must not work here.
        self.elsewhere = tempfile.mkdtemp(prefix="vrandolk-cwd-")
        self.addCleanup(shutil.rmtree, self.elsewhere, True)
        self.songs = os.path.join(self.home, "Vrandolk")

    def command(self):
        """The entry's Exec line: one program and no field codes."""
        entry = installed.desktop_entry(
            os.path.join(installed.prefix(), f"share/applications/{APP_ID}.desktop"))
        command = shlex.split(entry["Exec"])
        self.assertEqual(len(command), 1, command)
        self.assertTrue(os.access(command[0], os.X_OK), command)
        return command[0]

    def test_makes_the_songs_folder_and_records_there(self):
        self.assertFalse(os.path.exists(self.songs))
        program = self.start(binary=self.command(), workdir=self.elsewhere,
                             env={"HOME": self.home})
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        self.assertTrue(os.path.isdir(self.songs))
        # A recording of one letter: 1 sets 100 Hz steps, c is the third letter.
        program.key("1", "Return", "c", "Return")
        working_file = os.path.join(self.songs, "vrandolk.tmp")

        def recorded():
            if not os.path.isfile(working_file):
                return None
            with open(working_file, "rb") as f:
                lines = f.read().split(b"\r\n")
            return lines if len(lines) > 8 else None

        lines = harness.wait_for(recorded, 10, f"a recording in {working_file}")
        self.assertEqual(lines[7:], [b"200", b""])
        self.assertFalse(os.path.exists(os.path.join(self.elsewhere, "vrandolk.tmp")))
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        # This run used the working file, so Esc deleted it; the folder stays for the songs,
        # and has those that come with the program, which the launcher gave it while empty.
        self.assertEqual(sorted(os.listdir(self.songs)), installed.demo_songs())
        for name in installed.demo_songs():
            with open(os.path.join(self.songs, name), "rb") as copy, \
                    open(os.path.join(installed.prefix(), "share/games/vrandolk/songs", name),
                         "rb") as shipped:
                self.assertEqual(copy.read(), shipped.read(), name)

    def test_loads_a_song_of_an_existing_songs_folder(self):
        os.mkdir(self.songs)
        song = b"-\r\n" * 6 + b"150\r\n400\r\n"
        with open(os.path.join(self.songs, "jarni.raw"), "wb") as f:
            f.write(song)
        program = self.start(binary=self.command(), workdir=self.elsewhere,
                             env={"HOME": self.home})
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        program.key("F1", "j", "a", "r", "n", "i", "Return", "F3")
        working_file = os.path.join(self.songs, "vrandolk.tmp")

        def loaded():
            if not os.path.isfile(working_file):
                return None
            with open(working_file, "rb") as f:
                return f.read() == song

        harness.wait_for(loaded, 10, f"the song loaded into {working_file}")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(sorted(os.listdir(self.songs)), ["jarni.raw"])

    def test_the_window_class_is_the_entrys(self):
        program = self.start(binary=self.command(), workdir=self.elsewhere,
                             env={"HOME": self.home})
        window = program.find_window()
        wm_class = self.display.run("xprop", "-id", window.id, "WM_CLASS")
        entry = installed.desktop_entry(
            os.path.join(installed.prefix(), f"share/applications/{APP_ID}.desktop"))
        self.assertIn(f'"{entry["StartupWMClass"]}"', wm_class)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)

    def test_without_a_home_it_refuses_and_makes_nothing(self):
        env = {k: v for k, v in os.environ.items() if k != "HOME"}
        result = subprocess.run([self.command()], cwd=self.elsewhere, env=env,
                                capture_output=True, text=True, timeout=20)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("HOME", result.stderr)
        self.assertEqual(os.listdir(self.elsewhere), [])
