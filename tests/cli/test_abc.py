"""`vrandolk import` of ABC tunes as a user runs it: a file of tunes is listed and becomes the
song of the tune picked, what the reader chose for the user is said, and a tune that is no ABC
is refused where it breaks."""

import os

import command_test
from command_test import CommandTest

REST = 30000
REELS = """%abc-2.1
X:1
T:Speed the Plough
C:Trad
M:4/4
L:1/8
Q:1/4=120
K:G
|: GABc d2 {a}[ce]2 :|

X:2
T:Rests
L:1/4
Q:1/4=60
K:C
z C D z|
"""
# Eighths of 250 ms: G A B c, d and e of two each, played twice.
PLOUGH = [392, 440, 494, 523, 587, 587, 659, 659] * 2


def song(delay_ms, tones, title, artist="-"):
    return command_test.song(tones, delay_ms, [artist, title, "-", "-", "imported", "-"])


class AbcTest(CommandTest):
    folder_prefix = "vrandolk-abc-"

    def test_a_file_of_tunes_is_listed_and_gives_the_one_picked(self):
        self.write("reels.abc", REELS)
        listed = self.succeeds("import", "--list", "reels.abc")
        self.assertEqual(listed.stdout.decode().splitlines(), [
            "1 Speed the Plough: 12 notes, G4 to E5", "2 Rests: 2 notes, C4 to D4"])
        first = self.succeeds("import", "reels.abc", "first.raw")
        self.assertEqual(first.stderr.decode().splitlines(), [
            "vrandolk: reels.abc: the first of 2 tunes taken; --tune picks another",
            "vrandolk: reels.abc: 1 repeat unrolled",
            "vrandolk: reels.abc: 1 chord reduced to its highest note",
            "vrandolk: reels.abc: 1 grace note left out"])
        self.assertEqual(self.read("first.raw"), song(250, PLOUGH, "Speed the Plough", "Trad"))
        for tune in ("2", "rests"):
            with self.subTest(tune=tune):
                picked = self.succeeds("import", "reels.abc", "rests.raw", "--tune", tune)
                self.assertEqual(picked.stderr, b"")
                # The rests before and after the notes are the tune's.
                self.assertEqual(self.read("rests.raw"),
                                 song(1000, [REST, 262, 294, REST], "Rests"))
        piped = self.succeeds("import", "-", "piped.raw", "--type", "abc", "-q",
                              stdin=REELS.encode())
        self.assertEqual(piped.stderr, b"")
        self.assertEqual(self.read("piped.raw"), self.read("first.raw"))

    def test_voices_sound_together_or_one_is_taken(self):
        self.write("duet.abc", "X:1\nT:Duet\nL:1/4\nQ:1/4=60\nV:1\nV:2 name=Low\nK:C\n"
                               "V:1\nz e f|\nV:2\nC D E|\n")
        both = self.succeeds("import", "duet.abc", "both.raw")
        self.assertEqual(both.stderr.decode(), "vrandolk: duet.abc: the highest note of 2 voices"
                                               " at each step; --part picks one\n")
        self.assertEqual(self.read("both.raw"), song(1000, [262, 659, 698], "Duet"))
        self.succeeds("import", "duet.abc", "low.raw", "--part", "low")
        self.assertEqual(self.read("low.raw"), song(1000, [262, 294, 330], "Duet"))

    def test_a_tune_that_is_no_abc_is_refused_where_it_breaks(self):
        self.write("bad.abc", "X:1\nT:Bad\nK:C\nC D ^ E\n")
        self.write("keyless.abc", "X:1\nT:No key\nCDE\n")
        self.write("reels.abc", REELS)
        cases = [
            (["bad.abc"], "vrandolk: bad.abc: line 4, column 6: expected a note letter, A to G or"
                          " a to g\n"),
            (["keyless.abc"], "vrandolk: keyless.abc: line 3, column 1: expected the key (K:)"
                              " before the music\n"),
            (["reels.abc", "--tune", "Drowsy Maggie"],
             "vrandolk: reels.abc: --tune Drowsy Maggie: no tune has that name; there are 2"
             " tunes\n"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_binary("import", args[0], "out.raw", *args[1:])
                self.assertEqual(result.returncode, 65)
                self.assertEqual(result.stderr.decode(), message)
        self.assertFalse(os.path.exists(self.path("out.raw")))


if __name__ == "__main__":
    command_test.main()
