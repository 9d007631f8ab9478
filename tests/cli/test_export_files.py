"""The files the exporter writes, read by programs this project did not write (soxi, metaflac,
vorbiscomment, id3v2, mediainfo, mido), and how it writes them: never over the song, never a
broken file reported as written, nothing left behind, on pipes and standard streams too."""

import os
import shutil
import signal
import subprocess
import threading
import time
import unittest

import command_test
from command_test import CommandTest, song, tool, writes_unnamed
WORKED_EXAMPLE = (b"Skupina A\r\nJarni\r\n1999\r\n-\r\nPisen\r\nnotes\r\n150\r\n"
                  b"200\r\n400\r\n0\r\n1000\r\n")
FORMATS = ("wav", "flac", "ogg", "mp3", "mid")



class ExportFilesTest(CommandTest):
    folder_prefix = "vrandolk-export-"

    def export(self, *args, **kwargs):
        return self.succeeds("export", *args, **kwargs)

    def test_the_song_itself_is_never_written_over(self):
        self.write("s.raw", WORKED_EXAMPLE)
        os.symlink("s.raw", self.path("out.wav"))
        self.write("song.wav", WORKED_EXAMPLE)
        os.link(self.path("s.raw"), self.path("hard.wav"))
        for args in (["s.raw", "out.wav"], ["song.wav", "song.wav"], ["s.raw", "hard.wav"]):
            with self.subTest(args=args):
                result = self.run_binary("export", *args)
                self.assertEqual(result.returncode, 64, result.stderr)
                self.assertIn(b"itself; the export would write over it", result.stderr)
        self.assertEqual(self.read("s.raw"), WORKED_EXAMPLE)
        self.assertEqual(self.read("song.wav"), WORKED_EXAMPLE)

    def test_a_full_file_system_fails_every_format_and_keeps_the_earlier_output(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        full = self.path("full")
        os.mkdir(full)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full], check=True)
        self.addCleanup(subprocess.run, ["umount", full])
        # Room for an earlier export and little else.
        with open(os.path.join(full, "filler"), "wb") as f:
            f.write(b"x" * 60 * 1024)
        # Long enough that no format fits in what is left beside an earlier export.
        self.write("long.raw", song([440, 880, 1320] * 100, 200))
        for kind in FORMATS:
            output = os.path.join(full, f"out.{kind}")
            with open(output, "wb") as f:
                f.write(b"an earlier export")
            try:
                with self.subTest(kind=kind):
                    result = self.run_binary("export", "long.raw", output, "--delay", "2000")
                    self.assertEqual(result.returncode, 74, result.stderr)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.stderr.decode(),
                                     f"vrandolk: cannot write {output}: No space left on device\n")
                    with open(output, "rb") as f:
                        self.assertEqual(f.read(), b"an earlier export")
                    self.assertEqual(sorted(os.listdir(full)), ["filler", f"out.{kind}"])
            finally:
                os.remove(output)

    def test_rates_each_format_takes(self):
        soxi = tool("soxi")
        self.write("s.raw", WORKED_EXAMPLE)
        result = self.run_binary("export", "s.raw", "out.mp3", "--rate", "96000")
        self.assertEqual(result.returncode, 64)
        self.assertEqual(result.stderr.decode(),
                         "vrandolk: an MP3 cannot have 96000 samples a second; it takes 8000, "
                         "11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000\n")
        self.assertFalse(os.path.exists(self.path("out.mp3")))
        for kind, rate in (("wav", 96000), ("flac", 96000), ("ogg", 96000), ("mp3", 44100),
                           ("mp3", 22050)):
            with self.subTest(kind=kind, rate=rate):
                self.export("s.raw", f"out.{kind}", "--rate", str(rate))
                measured = subprocess.run([soxi, "-r", self.path(f"out.{kind}")],
                                          capture_output=True, text=True, check=True)
                self.assertEqual(int(measured.stdout), rate)

    def test_numbers_are_decimal_whatever_their_leading_zeros(self):
        soxi = tool("soxi")
        self.write("s.raw", WORKED_EXAMPLE)
        self.export("s.raw", "out.wav", "--rate", "044100", "--delay", "010")
        rate = subprocess.run([soxi, "-r", self.path("out.wav")], capture_output=True, text=True)
        samples = subprocess.run([soxi, "-s", self.path("out.wav")], capture_output=True,
                                 text=True)
        self.assertEqual(int(rate.stdout), 44100)
        self.assertEqual(int(samples.stdout), 32 + 4 * 441 + 32, "four steps of 10 ms")

    def test_an_mp3_carries_the_rights_and_the_same_sound(self):
        with_rights = WORKED_EXAMPLE.replace(b"1999\r\n-\r\n", b"1999\r\n(c) 1999 Skupina\r\n")
        self.write("plain.raw", WORKED_EXAMPLE)
        self.write("rights.raw", with_rights)
        self.export("plain.raw", "plain.mp3")
        self.export("rights.raw", "rights.mp3")
        tags = subprocess.run([tool("id3v2"), "-l", self.path("rights.mp3")],
                              capture_output=True, text=True, check=True).stdout
        self.assertIn("TCOP (Copyright message): (c) 1999 Skupina", tags)
        self.assertIn("TIT2 (Title/songname/content description): Jarni", tags)
        plain, rights = (open(self.path(name), "rb").read() for name in ("plain.mp3", "rights.mp3"))
        frame = 10 + 1 + len("(c) 1999 Skupina")
        self.assertEqual(len(rights), len(plain) + frame)
        # The encoder's own frame of its settings, rewritten at the end, lies where it counted.
        self.assertEqual(rights[frame + plain.index(b"Xing"):][:120], plain[plain.index(b"Xing"):][:120])

    def test_tags_as_other_programs_read_them(self):
        self.write("s.raw", WORKED_EXAMPLE)
        for kind in FORMATS:
            self.export("s.raw", f"out.{kind}")
        flac = subprocess.run([tool("metaflac"), "--export-tags-to=-", self.path("out.flac")],
                              capture_output=True, text=True, check=True).stdout
        ogg = subprocess.run([tool("vorbiscomment"), "-l", self.path("out.ogg")],
                             capture_output=True, text=True, check=True).stdout
        mp3 = subprocess.run([tool("id3v2"), "-l", self.path("out.mp3")], capture_output=True,
                             text=True, check=True).stdout
        wav = subprocess.run([tool("mediainfo"), self.path("out.wav")], capture_output=True,
                             text=True, check=True).stdout
        for tags in (flac.lower(), ogg.lower()):
            for tag in ("artist=skupina a", "title=jarni", "date=1999", "genre=pisen",
                        "comment=notes"):
                self.assertIn(tag, tags)
            self.assertNotIn("copyright", tags, "a blank text is no tag")
        for text in ("TPE1 (Lead performer(s)/Soloist(s)): Skupina A", "TIT2", "Jarni",
                     "TYER (Year): 1999", "Pisen", "notes"):
            self.assertIn(text, mp3)
        for text in ("Skupina A", "Jarni", "1999", "Pisen", "notes"):
            self.assertIn(text, wav)
        texts = mido_meta(self.path("out.mid"))
        self.assertEqual(texts, [("text", "Artist: Skupina A"), ("track_name", "Jarni"),
                                 ("text", "Year: 1999"), ("text", "Type: Pisen"),
                                 ("text", "Notes: notes")])

    def test_pipes_and_standard_streams_get_the_same_bytes(self):
        self.write("s.raw", WORKED_EXAMPLE)
        for kind in ("wav", "flac", "mid"):
            with self.subTest(kind=kind):
                self.export("s.raw", f"file.{kind}")
                expected = self.read(f"file.{kind}")
                fifo = self.path(f"pipe.{kind}")
                os.mkfifo(fifo)
                received = []
                reader = threading.Thread(target=lambda: received.append(open(fifo, "rb").read()))
                reader.start()
                self.export("s.raw", f"pipe.{kind}")
                reader.join(timeout=60)
                self.assertEqual(received, [expected], "through a FIFO")
                result = self.export("s.raw", "-", "--type", kind)
                self.assertEqual(result.stdout, expected, "to standard output")
                result = self.export("-", "-", "-t", kind, stdin=WORKED_EXAMPLE)
                self.assertEqual(result.stdout, expected, "from standard input")
        result = self.run_binary("export", "s.raw", "-")
        self.assertEqual(result.returncode, 64)
        self.assertIn(b"give its format with --type", result.stderr)

    def test_type_no_clobber_and_quiet(self):
        self.write("s.raw", song([440, 20000, 15000], 100))
        self.export("s.raw", "out.bin", "-t", "WAV")
        self.assertEqual(self.read("out.bin")[:4], b"RIFF")
        result = self.run_binary("export", "s.raw", "out.bin", "-t", "wav", "-n")
        self.assertEqual(result.returncode, 73)
        self.assertIn(b"cannot create out.bin: File exists", result.stderr)
        # Whatever has the name is left alone, and no link is followed.
        os.mkfifo(self.path("pipe.wav"))
        os.symlink("nowhere.wav", self.path("dangling.wav"))
        for there in ("/dev/null", "pipe.wav", "dangling.wav"):
            with self.subTest(there=there):
                result = self.run_binary("export", "s.raw", there, "-t", "wav", "-n")
                self.assertEqual(result.returncode, 73)
                self.assertIn(f"cannot create {there}: File exists".encode(), result.stderr)
        self.assertFalse(os.path.lexists(self.path("nowhere.wav")))
        noisy = self.export("s.raw", "out.mid")
        self.assertEqual(noisy.stderr,
                         b"vrandolk: 1 tone outside the MIDI notes became rests in out.mid\n")
        quiet = self.export("s.raw", "quiet.mid", "-q")
        self.assertEqual(quiet.stderr, b"")
        self.assertEqual(self.read("quiet.mid"), self.read("out.mid"))

    def test_long_paths_and_names_near_the_limit(self):
        self.write("s.raw", WORKED_EXAMPLE)
        folder = self.dir
        for _ in range(3):
            folder = os.path.join(folder, "f" * 100)
            os.mkdir(folder)
        long_song = os.path.join(folder, "s.raw")
        shutil.copy(self.path("s.raw"), long_song)
        self.assertGreater(len(long_song), 300)
        self.export(long_song, "from-a-long-path.wav")
        name = "n" * 251 + ".wav"
        self.write(name, b"an earlier export")
        self.export("s.raw", name)
        self.assertEqual(self.read(name)[:4], b"RIFF")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["f" * 100, "from-a-long-path.wav", name, "s.raw"]))

    def test_an_ignored_hangup_leaves_the_export_running(self):
        self.write("s.raw", song([440, 880] * 278, 3000))  # half an hour of sound
        process = subprocess.Popen(
            [command_test.BINARY, "export", "s.raw", "out.flac"], cwd=self.dir, stderr=subprocess.PIPE,
            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        time.sleep(0.2)
        process.send_signal(signal.SIGHUP)
        _, stderr = process.communicate(timeout=120)
        self.assertEqual(process.returncode, 0, stderr)
        self.assertTrue(os.path.exists(self.path("out.flac")))

    def test_a_killed_export_leaves_nothing(self):
        self.write("s.raw", song([440, 880] * 278, 65535))
        self.write("out.wav", b"an earlier export")
        process = subprocess.Popen([command_test.BINARY, "export", "s.raw", "out.wav"], cwd=self.dir)
        deadline = time.monotonic() + 20
        while not writes_unnamed(process.pid):
            self.assertLess(time.monotonic(), deadline, "the export never began")
            time.sleep(0.02)
        process.kill()
        process.wait(timeout=20)
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.wav", "s.raw"])
        self.assertEqual(self.read("out.wav"), b"an earlier export")

    def test_the_copy_reaches_the_disk_before_it_takes_its_place(self):
        strace = tool("strace")
        self.write("s.raw", WORKED_EXAMPLE)
        self.write("out.wav", b"an earlier export")
        log = self.path("strace.log")
        # A sanitizer's leak check cannot run under a tracer.
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        subprocess.run([strace, "-f", "-o", log, "-e", "trace=fsync,linkat,rename,renameat,"
                        "renameat2,close", command_test.BINARY, "export", "s.raw", "out.wav"],
                       cwd=self.dir, check=True, capture_output=True, env=env)
        with open(log) as f:
            calls = [line.split(None, 1)[1] for line in f if "(" in line]
        names = [call.split("(")[0] for call in calls if not call.startswith("close")]
        self.assertEqual(names[:4], ["fsync", "linkat", "rename", "fsync"], names)
        self.assertTrue(os.path.exists(self.path("out.wav")))
        os.remove(log)


def mido_meta(path):
    """The texts of a MIDI file's first track, by Debian's mido (in its own Python)."""
    script = ("import sys, mido\n"
              "for m in mido.MidiFile(sys.argv[1]).tracks[0]:\n"
              "    if m.type in ('text', 'track_name', 'copyright'):\n"
              "        print(m.type, getattr(m, 'text', getattr(m, 'name', '')), sep='\\t')\n")
    python = "/usr/bin/python3"
    found = subprocess.run([python, "-c", "import mido"], capture_output=True)
    if found.returncode != 0:
        raise unittest.SkipTest("Debian's python3-mido is not installed")
    out = subprocess.run([python, "-c", script, path], capture_output=True, text=True,
                         check=True).stdout
    return [tuple(line.split("\t")) for line in out.splitlines()]


if __name__ == "__main__":
    command_test.main()
