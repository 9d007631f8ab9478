"""The command line of the real binary, without a display: help, version, the working folder,
usage errors, and the export as a user runs it (its progress on a terminal, an interrupt)."""

import os
import pty
import signal
import subprocess
import time

import command_test
from command_test import CommandTest, song, writes_unnamed
SHIPPED_SONGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                             "songs")
WORKED_EXAMPLE = (b"Skupina A\r\nJarni\r\n1999\r\n-\r\nPisen\r\n-\r\n150\r\n"
                  b"200\r\n400\r\n0\r\n1000\r\n")


def mapped_libraries(pid):
    """The names of the files a process has mapped, once its loader has mapped them."""
    with open(f"/proc/{pid}/maps") as f:
        return {os.path.basename(line.split()[-1]) for line in f if "/" in line}


class CommandLineTest(CommandTest):
    def test_help_and_version(self):
        for flag in ("--help", "-h"):
            result = self.run_binary(flag)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stderr, b"")
            text = result.stdout.decode()
            self.assertTrue(text.startswith("Usage: vrandolk"), text)
            for word in ("--version", "-C, --directory DIR", "--fullscreen", "export SONG OUTPUT",
                         "--delay MS", "--rate HZ"):
                self.assertIn(word, text)
        result = self.run_binary("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, b"vrandolk 1.0.0\n", b""))

    def test_the_commands_load_no_window_or_sound_library(self):
        # Each waits for its standard input while its libraries are mapped: none of SDL, X11,
        # Wayland or the sound servers', which only the window program loads.
        ringtone = b"x:d=4,o=5,b=120:c,d"
        for args in (["import", "-", "out.raw", "--type", "rtttl"],
                     ["export", "-", "out.mid", "-q"]):
            with self.subTest(command=args[0]):
                process = subprocess.Popen([command_test.BINARY, *args], cwd=self.dir,
                                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, env=command_test.binary_env())
                try:
                    deadline = time.monotonic() + 10
                    while "libc.so.6" not in (mapped := mapped_libraries(process.pid)):
                        self.assertLess(time.monotonic(), deadline, "the command never started")
                        time.sleep(0.01)
                    loaded = sorted(name for name in mapped if name.startswith(
                        ("libSDL", "libX", "libxcb", "libwayland", "libasound", "libpulse",
                         "libpipewire")))
                    self.assertEqual(loaded, [])
                finally:
                    song_input = ringtone if args[0] == "import" else song([440], 100)
                    _, err = process.communicate(song_input, timeout=30)
                self.assertEqual(process.returncode, 0, err)

    def test_usage_errors(self):
        for args in (["--bogus"], ["-C"], ["extra"], ["export", "a.raw"],
                     ["export", "a.raw", "b.wav", "c"], ["export", "a.raw", "b.wav", "--delay", "x"],
                     ["export", "a.raw", "b.wav", "--delay", "65536"],
                     ["export", "a.raw", "b.wav", "--rate", "7999"], ["--demo-songs"], ["--lang", "de"],
                     ["--demo-songs", "songs", "play", "a.raw"]):
            with self.subTest(args=args):
                result = self.run_binary(*args)
                self.assertEqual(result.returncode, 64)
                self.assertEqual(result.stdout, b"")
                lines = result.stderr.decode().splitlines()
                self.assertTrue(lines[0].startswith("vrandolk: "), lines)
                self.assertEqual(lines[-1], "Try 'vrandolk --help'.")

    def test_a_usage_error_names_the_argument_at_fault(self):
        for args, said in ((["export", "--speed", "2", "a.raw", "e.wav"], "unknown option: --speed"),
                           (["export", "a.raw", "e.wav", "--speed", "2"], "unknown option: --speed"),
                           (["play", "a.raw", "b.raw"], "not expected: b.raw"),
                           (["import", "a.mid", "b.raw", "c"], "not expected: c")):
            with self.subTest(args=args):
                result = self.run_binary(*args)
                self.assertEqual(result.returncode, 64)
                self.assertEqual(result.stderr.decode().splitlines()[0], "vrandolk: " + said)

    def test_the_songs_that_come_with_it(self):
        shipped = sorted(n for n in os.listdir(SHIPPED_SONGS) if n.endswith(".raw"))
        self.assertGreaterEqual(len(shipped), 6)
        result = self.succeeds("--demo-songs", "new/songs")
        self.assertEqual(result.stdout.decode(),
                         f"{len(shipped)} of {len(shipped)} songs copied into new/songs\n")
        folder = self.path("new/songs")
        self.assertEqual(sorted(os.listdir(folder)), shipped)
        for name in shipped:
            with open(os.path.join(SHIPPED_SONGS, name), "rb") as f, \
                    open(os.path.join(folder, name), "rb") as copy:
                self.assertEqual(copy.read(), f.read(), name)
        # A song of the same name, the user's own by now, is never written over.
        mine = os.path.join(folder, shipped[0])
        with open(mine, "wb") as f:
            f.write(WORKED_EXAMPLE)
        os.remove(os.path.join(folder, shipped[1]))
        result = self.succeeds("-C", "new", "--demo-songs", "songs")
        self.assertEqual(result.stdout.decode(), f"1 of {len(shipped)} songs copied into songs\n")
        self.assertIn(f"songs/{shipped[0]} is there already, and stays as it is",
                      result.stderr.decode())
        with open(mine, "rb") as f:
            self.assertEqual(f.read(), WORKED_EXAMPLE)
        self.assertEqual(sorted(os.listdir(folder)), shipped)
        # Only a new regular file is written: a link, a FIFO or a device of a song's name is
        # kept and said, and nothing is written through it.
        for name in shipped[:3]:
            os.remove(os.path.join(folder, name))
        os.symlink(self.path("elsewhere.raw"), os.path.join(folder, shipped[0]))
        os.mkfifo(os.path.join(folder, shipped[1]))
        os.symlink("/dev/null", os.path.join(folder, shipped[2]))
        result = self.succeeds("--demo-songs", "new/songs")
        self.assertEqual(result.stdout.decode(),
                         f"0 of {len(shipped)} songs copied into new/songs\n")
        for name in shipped[:3]:
            self.assertIn(f"new/songs/{name} is there already, and stays as it is",
                          result.stderr.decode())
        self.assertFalse(os.path.lexists(self.path("elsewhere.raw")))
        self.assertTrue(os.path.islink(os.path.join(folder, shipped[2])))
        self.write("a-file", b"")
        result = self.run_binary("--demo-songs", "a-file/songs")
        self.assertEqual(result.returncode, 73)
        self.assertIn("vrandolk: cannot make a-file/songs: ", result.stderr.decode())

    def test_a_working_folder(self):
        folder = os.path.join(self.dir, "songs")
        os.mkdir(folder)
        with open(os.path.join(folder, "jarni.raw"), "wb") as f:
            f.write(WORKED_EXAMPLE)
        for args in (["-C", folder, "export", "jarni.raw", "jarni.wav"],
                     ["export", "jarni.raw", "jarni.mid", "--directory", "songs"]):
            with self.subTest(args=args):
                result = self.run_binary(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), ["jarni.mid", "jarni.raw", "jarni.wav"])
        self.write("a-file", b"")
        for bad in ("missing", "a-file"):
            with self.subTest(bad=bad):
                result = self.run_binary("-C", bad)
                self.assertEqual(result.returncode, 64)
                self.assertIn(f"vrandolk: cannot work in {bad}: ", result.stderr.decode())

    def test_export_errors_say_what_is_wrong(self):
        self.write("song.raw", WORKED_EXAMPLE)
        os.mkdir(os.path.join(self.dir, "folder.wav"))
        os.symlink("/dev/full", os.path.join(self.dir, "full.wav"))
        cases = [
            (["song.raw", "song.txt"], 64,
             "vrandolk: song.txt: unknown format; the formats are wav, flac, ogg, mp3, mid"),
            (["missing.raw", "out.wav"], 66,
             "vrandolk: cannot open missing.raw: No such file or directory"),
            (["song.raw", "folder.wav"], 73, "vrandolk: cannot create folder.wav: Is a directory"),
            (["song.raw", "full.wav"], 74, "vrandolk: cannot write full.wav: "),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = self.run_binary("export", *args)
                self.assertEqual(result.returncode, code)
                self.assertTrue(result.stderr.decode().startswith(message), result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["folder.wav", "full.wav", "song.raw"])

    def test_export_shows_progress_on_a_terminal_only(self):
        self.write("long.raw", song([1000, 2000] * 200, 200))  # 80 s of sound
        result = self.run_binary("export", "long.raw", "plain.flac")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.dir)
            os.execv(command_test.BINARY, [command_test.BINARY, "export", "long.raw", "shown.flac"])
        seen = b""
        while True:
            try:
                chunk = os.read(terminal, 1024)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, seen)
        self.assertIn(b"\rvrandolk: exporting shown.flac:", seen)
        self.assertTrue(seen.endswith(b"\r\x1b[K"), seen[-40:])

    def test_an_interrupted_export_leaves_nothing(self):
        # Ten hours of sound: far longer than the test waits.
        self.write("endless.raw", song([440, 880] * 278, 65535))
        self.write("out.wav", b"an earlier export")
        process = subprocess.Popen([command_test.BINARY, "export", "endless.raw", "out.wav"], cwd=self.dir,
                                   stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not writes_unnamed(process.pid, self.dir):
            self.assertLess(time.monotonic(), deadline, "the export never began")
            time.sleep(0.02)
        process.send_signal(signal.SIGINT)
        _, stderr = process.communicate(timeout=20)
        self.assertEqual(process.returncode, -signal.SIGINT)
        self.assertIn(b"export interrupted", stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["endless.raw", "out.wav"])
        with open(os.path.join(self.dir, "out.wav"), "rb") as f:
            self.assertEqual(f.read(), b"an earlier export")


if __name__ == "__main__":
    command_test.main()
