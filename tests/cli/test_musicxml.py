"""`vrandolk import` of MusicXML scores as a user runs it: a part of a score, picked or the
first, becomes a song file with the score's texts; --list names the parts; a compressed score
reads as the score it holds; errors name where a score broke."""

import os
import unittest

import command_test
from command_test import CommandTest

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "export", "musicxml")

# Two parts at 120 quarters a minute: a rest, C5, E5 and G5, the two measures repeated; a cello.
SCORE = """<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <work><work-title>Jarni</work-title></work>
  <identification><creator type="composer">Vrandolk</creator><rights>(c) 2027</rights>
  </identification>
  <part-list>
    <score-part id="P1"><part-name>Flute</part-name></score-part>
    <score-part id="P2"><part-name>Cello</part-name></score-part>
  </part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions></attributes>
      <direction><direction-type><words>Allegro</words></direction-type><sound tempo="120"/>
      </direction>
      <note><rest/><duration>1</duration></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note>
      <note><pitch><step>E</step><octave>5</octave></pitch><duration>2</duration></note>
    </measure>
    <measure number="2">
      <note><pitch><step>G</step><octave>5</octave></pitch><duration>4</duration></note>
      <barline location="right"><repeat direction="backward"/></barline>
    </measure>
  </part>
  <part id="P2">
    <measure number="1">
      <attributes><divisions>1</divisions></attributes>
      <note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration></note>
    </measure>
    <measure number="2">
      <note><pitch><step>G</step><octave>2</octave></pitch><duration>4</duration></note>
    </measure>
  </part>
</score-partwise>
"""

TEXTS = ["Vrandolk", "Jarni", "-", "(c) 2027", "imported", "-"]


class MusicXmlTest(CommandTest):
    folder_prefix = "vrandolk-musicxml-"

    def test_a_part_of_a_score_becomes_a_song(self):
        self.write("jarni.musicxml", SCORE)
        result = self.succeeds("import", "jarni.musicxml", "flute.raw")
        flute = [30000, 523, 659, 659, 784, 784, 784, 784]
        self.assertEqual(self.read("flute.raw"), command_test.song(flute * 2, 500, TEXTS),
                         "the rest at the start kept, the repeat played")
        self.assertEqual(result.stderr.decode(),
                         "vrandolk: jarni.musicxml: the first of 2 parts taken; --part picks"
                         " another\n"
                         "vrandolk: jarni.musicxml: repeats unrolled: 2 measures play as 4\n")
        for part in ("2", "CELLO"):
            with self.subTest(part=part):
                self.succeeds("import", "jarni.musicxml", "cello.raw", "--part", part)
                self.assertEqual(self.read("cello.raw"),
                                 command_test.song([131, 98, 131, 98], 2000, TEXTS))
        result = self.run_binary("import", "jarni.musicxml", "x.raw", "--part", "Oboe")
        self.assertEqual(result.returncode, 65)
        self.assertEqual(result.stderr.decode(),
                         "vrandolk: jarni.musicxml: --part Oboe: no part has that name; there are"
                         " 2 parts\n")

    def test_the_parts_are_listed(self):
        self.write("jarni.xml", SCORE)
        result = self.succeeds("import", "--list", "jarni.xml")
        self.assertEqual(result.stdout.decode(),
                         "1: Flute (6 notes, C5 to G5)\n2: Cello (4 notes, G2 to C3)\n")

    def test_a_compressed_score_reads_as_its_score(self):
        with open(os.path.join(FIXTURES, "compressed.mxl"), "rb") as f:
            archive = f.read()
        self.write("recorder.mxl", archive)
        self.succeeds("import", "recorder.mxl", "a.raw", "-q")
        self.succeeds("import", "-", "b.raw", "--type", "mxl", "-q", stdin=archive)
        self.assertEqual(self.read("a.raw"), self.read("b.raw"))
        self.assertEqual(self.read("a.raw").split(b"\r\n")[1], b"Compressed")

    def test_errors_say_where_the_score_broke(self):
        self.write("open.musicxml", "<score-partwise>\n  <part>\n")
        self.write("timewise.xml", '<?xml version="1.0"?>\n<score-timewise version="4.0"/>\n')
        self.write("entity.musicxml", '<!DOCTYPE score-partwise [\n<!ENTITY x SYSTEM'
                   ' "/etc/hostname">\n]>\n<score-partwise>&x;</score-partwise>\n')
        self.write("broken.mxl", b"PK\x03\x04broken")
        cases = [
            ("open.musicxml", "line 2, column 9: expected well-formed XML (start-end tags"
             " mismatch)"),
            ("timewise.xml", "line 2, column 1: expected <score-partwise> (a score-timewise is"
             " not read; notation programs export scores partwise)"),
            ("entity.musicxml", "line 1, column 1: expected a DOCTYPE without entities, which a"
             " score does not need"),
            ("broken.mxl", "not a zip archive libzip reads: Not a zip archive"),
        ]
        for name, message in cases:
            with self.subTest(name=name):
                result = self.run_binary("import", name, "out.raw")
                self.assertEqual(result.returncode, 65)
                self.assertEqual(result.stderr.decode(), f"vrandolk: {name}: {message}\n")
        self.assertFalse(os.path.exists(self.path("out.raw")))


if __name__ == "__main__":
    command_test.main()
