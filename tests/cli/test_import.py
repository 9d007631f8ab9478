"""`vrandolk import` as a user runs it: MIDI files made by Debian's mido, ringtones and PLAY
strings become song files; errors name where an input broke; what the exporter writes comes
back as the song it was."""

import os
import subprocess
import unittest

import command_test
from command_test import CommandTest

DEBIAN_PYTHON = "/usr/bin/python3"


def song_file(texts, delay_ms, tones):
    return command_test.song(tones, delay_ms, texts)


def imported(delay_ms, tones, title="-", rights="-", kind="imported"):
    return song_file(["-", title, "-", rights, kind, "-"], delay_ms, tones)


def mido(script, path):
    """Runs a script with Debian's mido on `path`."""
    if subprocess.run([DEBIAN_PYTHON, "-c", "import mido"], capture_output=True).returncode:
        raise unittest.SkipTest("Debian's python3-mido is not installed")
    subprocess.run([DEBIAN_PYTHON, "-c", "import mido, sys\npath = sys.argv[1]\n" + script, path],
                   check=True)


class ImportTest(CommandTest):
    folder_prefix = "vrandolk-import-"

    def imports(self, *args, stdin=None):
        return self.succeeds("import", *args, stdin=stdin)

    def test_a_midi_file_becomes_its_highest_notes(self):
        # 96 ticks a quarter at 120 bpm: a quarter is 500 ms, an eighth 250 ms. A melody over a
        # held chord, a drum on channel 10, a second tempo halving the speed for the last note.
        mido("""
m = mido.MidiFile(ticks_per_beat=96)
conductor, melody, chords = mido.MidiTrack(), mido.MidiTrack(), mido.MidiTrack()
m.tracks += [conductor, melody, chords]
conductor.append(mido.MetaMessage('track_name', name='Jarni'))
conductor.append(mido.MetaMessage('copyright', text='(c) 2026'))
conductor.append(mido.MetaMessage('set_tempo', tempo=500000))
conductor.append(mido.MetaMessage('set_tempo', tempo=1000000, time=96 * 4))
for note, ticks in ((72, 48), (74, 48), (76, 96), (77, 192), (79, 96)):
    melody.append(mido.Message('note_on', note=note, velocity=100))
    melody.append(mido.Message('note_off', note=note, time=ticks))
chords.append(mido.Message('note_on', note=48, velocity=100))
chords.append(mido.Message('note_on', note=36, channel=9, velocity=100))
chords.append(mido.Message('note_off', note=48, time=96 * 4))
chords.append(mido.Message('note_off', note=36, channel=9))
m.save(path)
""", self.path("song.mid"))
        self.imports("song.mid", "song.raw")
        # c5 d5 e5 e5 f5 f5 f5 f5, then g5, a quarter at half the speed: four steps.
        self.assertEqual(self.read("song.raw"),
                         imported(250, [523, 587, 659, 659, 698, 698, 698, 698, 784, 784, 784, 784],
                                  title="Jarni", rights="(c) 2026"))
        self.imports("song.mid", "chords.raw", "--track", "3", "--type-of-song", "Akordy")
        self.assertEqual(self.read("chords.raw"),
                         imported(2000, [131], rights="(c) 2026", kind="Akordy"),
                         "the chord alone, drums left out; the copyright of any track")

    def test_ringtones_and_play_strings(self):
        cases = [
            ("a.rtttl", "Jarni:d=8,o=5,b=120:c,e,g,4c6,p,16a.,32b", [], 63,
             # 250 ms eighths, a dotted sixteenth of 187.5 ms, a 32nd of 62.5 ms: the longest
             # step within 1/32 of every note.
             None),
            ("b.rtttl", "x:b=60:a", ["--revised-octave"], 1000, [440]),
            ("c.rtttl", "x:b=60:a", [], 1000, [1759]),  # 1759 sounds nearer 1760 Hz
            ("d.play", "T120 L4 O3 ML A B > C < P4 A", [], 500, [440, 494, 523, 30000, 440]),
            ("e.play", "T120 L8 MS O3 A A", [], 63, None),
        ]
        for name, text, options, delay_ms, tones in cases:
            with self.subTest(name=name):
                self.write(name, text)
                self.imports(name, "out.raw", *options)
                lines = self.read("out.raw").decode().split("\r\n")
                self.assertEqual(int(lines[6]), delay_ms)
                if tones is not None:
                    self.assertEqual([int(t) for t in lines[7:-1]], tones)
        self.assertEqual(self.read("out.raw").decode().split("\r\n")[7:11],
                         ["440", "440", "440", "30000"],
                         "staccato: three quarters of the eighth, then silence")

    def test_errors_say_where_the_input_broke(self):
        self.write("bad.rtttl", "x:d=4,o=5,b=120:c,\n  e,q")
        self.write("bad.mid", b"MThd\x00\x00\x00\x06\x00\x02\x00\x01\x00\x60")
        self.write("fast.rtttl", "x:d=4,o=5,b=99999999999999999999:c")
        self.write("rests.rtttl", "x:d=4,o=5,b=120:p,p")
        # 480 ticks a quarter at 1 us a quarter: a quarter note lasts 1 us.
        track = (b"\x00\xff\x51\x03\x00\x00\x01" + b"\x00\x90\x45\x64\x83\x60\x80\x45\x40"
                 + b"\x00\xff\x2f\x00")
        self.write("fast.mid", b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk"
                   + len(track).to_bytes(4, "big") + track)
        self.write("song.raw", song_file(["-"] * 6, 100, [440]))
        cases = [
            (["bad.rtttl", "out.raw"], 65,
             "vrandolk: bad.rtttl: line 2, column 5: expected a note: c, d, e, f, g, a, b (or h),"
             " or p for a pause\n"),
            (["bad.mid", "out.raw"], 65,
             "vrandolk: bad.mid: byte 8: format 2 (independent sequences) cannot be one melody\n"),
            (["fast.rtttl", "out.raw"], 65,
             "vrandolk: fast.rtttl: line 1, column 13: expected a tempo from 1 to 999999 beats a"
             " minute\n"),
            (["rests.rtttl", "out.raw"], 65, "vrandolk: rests.rtttl: no notes\n"),
            (["fast.mid", "out.raw", "-q"], 65,
             "vrandolk: fast.mid: no step of 10 ms sounds a note; 1 of 1 note dropped (shorter"
             " than a step)\n"),
            (["missing.mid", "out.raw"], 66,
             "vrandolk: cannot read missing.mid: No such file or directory\n"),
            (["song.raw", "out.raw"], 64,
             "vrandolk: song.raw: unknown format; the formats are mid, rtttl, play, abc, musicxml\n"),
            (["-", "out.raw"], 64,
             "vrandolk: standard input has no extension: give its format with --type\n"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = self.run_binary("import", *args)
                self.assertEqual(result.returncode, code)
                self.assertEqual(result.stderr.decode(), message)
        self.assertFalse(os.path.exists(self.path("out.raw")))
        self.write("x.rtttl", "x:d=4,o=5,b=120:c")
        result = self.run_binary("import", "x.rtttl", "song.raw", "-n")
        self.assertEqual(result.returncode, 73)
        self.assertEqual(self.read("song.raw"), song_file(["-"] * 6, 100, [440]))
        os.symlink("x.rtttl", self.path("link.raw"))
        result = self.run_binary("import", "x.rtttl", "link.raw")
        self.assertEqual(result.returncode, 64)
        self.assertIn(b"itself; the import would write over it", result.stderr)

    def test_a_long_melody_is_cut_where_a_load_would_cut_it(self):
        self.write("long.play", "T120 L8 O3 ML " + "A B " * 400)
        result = self.imports("long.play", "long.raw")
        self.assertEqual(result.stderr.decode(),
                         "vrandolk: long.play: cut at 556 steps, 139.0 s of 200.0 s;"
                         " its beat of 250 ms needs 800 steps\n")
        self.assertEqual(len(self.read("long.raw").decode().split("\r\n")), 7 + 556 + 1)
        quiet = self.imports("long.play", "quiet.raw", "-q")
        self.assertEqual(quiet.stderr, b"")

    def test_a_collection_lists_its_tunes_and_gives_the_one_picked(self):
        self.write("many.rtttl", "Axel F:d=4,o=5,b=125:8g,8p,16a#.\n"
                                 "Twinkle:d=4,o=5,b=120:c,c,g,g,\n a,a,2g\n"  # wrapped
                                 "Broken:d=4,o=5,b=120:c,q\n")
        listed = self.succeeds("import", "--list", "many.rtttl")
        self.assertEqual(listed.stdout.decode().splitlines(), [
            "1 Axel F: 2 notes, G5 to A#5",
            "2 Twinkle: 7 notes, C5 to A5",
            "3 Broken: line 4, column 24: expected a note: c, d, e, f, g, a, b (or h), or p for "
            "a pause"])
        first = self.imports("many.rtttl", "first.raw")
        self.assertIn(b"the first of 3 ringtones taken; --tune picks another", first.stderr)
        for tune in ("2", "twinkle"):
            with self.subTest(tune=tune):
                self.imports("many.rtttl", "t.raw", "--tune", tune, "--legato")
                self.assertEqual(self.read("t.raw"),
                                 imported(500, [523, 523, 784, 784, 880, 880, 784, 784],
                                          title="Twinkle"))
        # Without --legato every note is heard: a rest parts each from the same note after it.
        self.imports("many.rtttl", "t.raw", "--tune", "2")
        rest = 30000
        self.assertEqual(self.read("t.raw"), imported(
            250, [523, rest, 523, 523, 784, rest, 784, 784, 880, rest, 880, 880, 784, 784, 784,
                  784], title="Twinkle"))
        wrong = self.run_binary("import", "many.rtttl", "t.raw", "--tune", "Macarena")
        self.assertEqual(wrong.returncode, 65)
        self.assertIn(b"--tune Macarena: no ringtone has that name; there are 3 ringtones",
                      wrong.stderr)
        self.assertEqual(self.run_binary("import", "many.rtttl").returncode, 64)

    def test_a_midi_file_lists_its_tracks_and_channels_and_gives_one_channel(self):
        mido("""
m = mido.MidiFile(ticks_per_beat=96)
track = mido.MidiTrack()
m.tracks.append(track)
track.append(mido.MetaMessage('track_name', name='Duo'))
track.append(mido.Message('note_on', channel=0, note=72, velocity=100))
track.append(mido.Message('note_on', channel=1, note=60, velocity=100))
track.append(mido.Message('note_off', channel=0, note=72, time=96))
track.append(mido.Message('note_off', channel=1, note=60))
track.append(mido.Message('note_on', channel=9, note=36, velocity=100))
track.append(mido.Message('note_off', channel=9, note=36, time=96))
m.save(path)
""", self.path("duo.mid"))
        listed = self.succeeds("import", "--list", "duo.mid")
        self.assertEqual(listed.stdout.decode().splitlines(), [
            "track 1 Duo: 2 notes, C4 to C5",
            "channel 1: 1 note, C5 to C5",
            "channel 2: 1 note, C4 to C4",
            "channel 10 (drums): 1 note, C2 to C2"])
        self.imports("duo.mid", "low.raw", "--channel", "2")
        self.assertEqual(self.read("low.raw"), imported(500, [262], title="Duo"))
        self.assertEqual(self.run_binary("import", "duo.mid", "x.raw", "--channel", "17").returncode,
                         64)

    def test_what_the_import_leaves_out_or_moves_is_said(self):
        cases = [
            # Notes of 30 ms: of eight, only the fourth (f5) spans the start of a step of 200 ms.
            ("short.rtttl", "x:d=32,o=5,b=250:c,d,e,f,g,a,b,c6", ["--delay", "200"], [698],
             "vrandolk: short.rtttl: 7 of 8 notes dropped (each shorter than a step)\n"),
            ("low.rtttl", "x:d=4,o=0,b=60:c,c5", [], [33, 523],
             "vrandolk: low.rtttl: 1 note too low for the speaker moved up by octaves\n"),
        ]
        for name, text, options, tones, message in cases:
            with self.subTest(name=name):
                self.write(name, text)
                result = self.imports(name, "out.raw", *options)
                self.assertEqual(result.stderr.decode(), message)
                lines = self.read("out.raw").decode().split("\r\n")
                self.assertEqual([int(t) for t in lines[7:-1]], tones)
                self.assertEqual(self.imports(name, "quiet.raw", "-q", *options).stderr, b"")

    def test_a_midi_file_of_an_unnamed_tempo_track_is_named_after_its_melody(self):
        mido("""
m = mido.MidiFile(ticks_per_beat=96)
conductor, bass, melody = mido.MidiTrack(), mido.MidiTrack(), mido.MidiTrack()
m.tracks += [conductor, bass, melody]
conductor.append(mido.MetaMessage('set_tempo', tempo=500000))
bass.append(mido.MetaMessage('track_name', name='Bas'))
bass.append(mido.Message('note_on', note=45, velocity=100))
bass.append(mido.Message('note_off', note=45, time=96 * 3))
melody.append(mido.MetaMessage('track_name', name='Melodie'))
for note in (72, 74):
    melody.append(mido.Message('note_on', note=note, velocity=100))
    melody.append(mido.Message('note_off', note=note, time=96))
m.save(path)
""", self.path("song.mid"))
        self.imports("song.mid", "song.raw")
        self.assertEqual(self.read("song.raw"), imported(500, [523, 587, 110], title="Melodie"))

    def test_standard_streams(self):
        text = b"x:d=4,o=5,b=120:c,d"
        result = self.imports("-", "-", "--type", "rtttl", stdin=text)
        self.assertEqual(result.stdout, imported(500, [523, 587], title="x"))

    def test_what_the_exporter_writes_comes_back(self):
        # A song on every grid: 125 ms, the speaker's tones of keys of C4 to B7 (each the whole
        # Hz that sounds nearest its key) and rests, a key first and last.
        tones = [262, 262, 30000, 1318, 1318, 1318, 987, 3950, 30000, 30000, 523]
        song = song_file(["-", "Zpet", "-", "-", "imported", "-"], 125, tones)
        self.write("song.raw", song)
        for kind in ("mid", "rtttl", "play"):
            with self.subTest(kind=kind):
                result = self.run_binary("export", "song.raw", f"song.{kind}", "-q")
                self.assertEqual(result.returncode, 0, result.stderr)
                # A long run is several notes of its key in a ringtone or a PLAY string.
                legato = [] if kind == "mid" else ["--legato"]
                self.imports(f"song.{kind}", f"back-{kind}.raw", "--delay", "125", *legato)
                back = self.read(f"back-{kind}.raw").decode().split("\r\n")
                self.assertEqual([int(t) for t in back[7:-1]], tones)
        self.assertEqual(self.read("back-mid.raw"), song, "MIDI keeps the title too")


if __name__ == "__main__":
    command_test.main()
