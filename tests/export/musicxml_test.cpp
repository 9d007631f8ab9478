// MusicXML scores read into melodies: when each note sounds and how long, at what pitch, in
// what order repeats and jumps play the measures, and what the reader says it chose.
#include "export/musicxml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "export/broken_input.h"
#include "musicxml_scores.h"
#include "song/pitch.h"

namespace exporter {
namespace {

using namespace scores;

// The expectation doesn't stop the test: a refused score reports the place and reason of the
// failure, then yields an empty Melody, so callers can go on and compare without touching a result
// that isn't there.
Melody Read(const std::string& score, const ImportOptions& options = {}) {
    const Result<Melody> melody = ReadMusicXml(score, options);
    EXPECT_TRUE(melody) << WhereAndWhy(melody.failure());
    return melody ? *melody : Melody{};
}

// Times are seconds from the start of the score. The key is a MIDI number kept as a double, since
// quarter tones fall between keys: G+5 is 79.5.
struct Heard {
    double start_s;
    double end_s;
    double key;
};

std::vector<Heard> HeardIn(const Melody& melody) {
    std::vector<Heard> heard;
    for (const MelodyNote& note : melody.notes) {
        heard.push_back({note.start_s, note.end_s, song::KeyOf(note.hz)});
    }
    // Chords and second voices start together, so ties in start time go to the lower key, whatever
    // order the reader gave the notes in. The expected lists must be written in the same order, as
    // {1, 2, 62} before {1, 2, 79}.
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
        return a.start_s != b.start_s ? a.start_s < b.start_s : a.key < b.key;
    });
    return heard;
}

std::string Shown(const std::vector<Heard>& notes) {
    std::ostringstream text;
    for (const Heard& note : notes) {
        text << "\n  " << note.key << " " << note.start_s << " to " << note.end_s << " s";
    }
    return text.str();
}

// Both lists must have the same length and agree note by note. The tolerance takes up the rounding
// of summed durations and of the key's way through hertz and back.
void ExpectHeard(const Melody& melody, const std::vector<Heard>& expected, const char* what) {
    const std::vector<Heard> heard = HeardIn(melody);
    bool same = heard.size() == expected.size();
    // With the lengths equal, one index serves both lists; a difference in length skips the loop,
    // and the first differing note ends it.
    for (std::size_t i = 0; same && i < heard.size(); ++i) {
        same = std::abs(heard[i].start_s - expected[i].start_s) < 1e-9 &&
               std::abs(heard[i].end_s - expected[i].end_s) < 1e-9 &&
               std::abs(heard[i].key - expected[i].key) < 1e-9;
    }
    EXPECT_TRUE(same) << what << ": heard" << Shown(heard) << "\nexpected" << Shown(expected);
}

// These go into Note() as its `more`. A note in the middle of a tied chain carries both the stop
// and the start; a chord note shares the start of the note written before it.
const std::string kTieStart = "<tie type=\"start\"/>";
const std::string kTieStop = "<tie type=\"stop\"/>";
const std::string kChord = "<chord/>";

// `types` is markup rather than plain text, so it can be words or a metronome mark. `sound` stands
// beside the direction-type, inside the same direction.
std::string Direction(const std::string& types, const std::string& sound = "") {
    return "<direction><direction-type>" + types + "</direction-type>" + sound + "</direction>";
}

// A unit other than "quarter" is written with a dot. So "eighth" at "c. 160" is 160 dotted eighths
// a minute, each three quarters of a quarter: 160 * 0.75 = 120 quarters a minute.
std::string Metronome(const std::string& unit, const std::string& per_minute) {
    return "<metronome><beat-unit>" + unit + "</beat-unit>" +
           (unit == "quarter" ? "" : "<beat-unit-dot/>") + "<per-minute>" + per_minute +
           "</per-minute></metronome>";
}

// Durations are in divisions of a quarter, so a time here comes from the duration, the divisions
// in force and the tempo in force. Scores without a tempo mark play at 120.
TEST(MusicXmlTest, NotesSoundByDivisionsTiesTempoAndPitch) {
    struct Case {
        const char* what;
        std::string score;
        std::vector<Heard> notes;  // at 120 quarters a minute, a quarter is 0.5 s
    };
    const std::string forward = "<barline><repeat direction=\"forward\"/></barline>";
    // In the first case D5 is 1 of 2 divisions, 0.25 s, and after the change E5 is 2 of 4, again
    // 0.25 s. In the tempo case the sound's 60 wins over the metronome's 30, so C5 lasts 1 s; the
    // second part's 240 rules the first part's second measure, where two quarters take 0.5 s. The
    // transposed D5 is 74 - 2 - 12 = 60. The grace note E5 has a duration of 1 and still moves
    // nothing, while the cue and the unpitched note take 0.5 s each, so that A5 starts at 2 s.
    const Case cases[] = {
        {"divisions, and a change of them within a measure",
         Partwise({Divisions(2) + Note("C5", 2) + Note("D5", 1) + Divisions(4) + Note("E5", 2) +
                   Note("F5", 4)}),
         {{0, 0.5, 72}, {0.5, 0.75, 74}, {0.75, 1, 76}, {1, 1.5, 77}}},
        {"chords, backup and forward",
         Partwise({Divisions(1) + Note("C5", 2) + Note("E5", 2, kChord) + Note("G5", 2) +
                   Backup(4) + Forward(1) + Note("C4", 1) + Note("D4", 2)}),
         {{0, 1, 72}, {0, 1, 76}, {0.5, 1, 60}, {1, 2, 62}, {1, 2, 79}}},
        {"ties within a measure, across the bar line, in a chain and in a chord",
         Partwise(
             {Divisions(1) + Note("C5", 1) + Note("D5", 2, kTieStart) + Note("D5", 1, kTieStop),
              Note("E5", 2, kTieStart) + Note("G5", 2, kChord + kTieStart) +
                  Note("E5", 1, kTieStop + kTieStart) + Note("G5", 1, kChord + kTieStop) +
                  Note("E5", 1, kTieStop)}),
         {{0, 0.5, 72}, {0.5, 2, 74}, {2, 4, 76}, {2, 3.5, 79}}},
        {"a tie into the first ending joins the second ending's first note too",
         Partwise({Divisions(1) + forward + Note("C5", 3) + Note("D5", 1, kTieStart),
                   "<barline><ending number=\"1\" type=\"start\"/></barline>" +
                       Note("D5", 1, kTieStop) + Note("E5", 3) +
                       "<barline><ending number=\"1\" type=\"stop\"/><repeat "
                       "direction=\"backward\"/></barline>",
                   "<barline><ending number=\"2\" type=\"start\"/></barline>" + Note("D5", 1) +
                       Note("F5", 3) + "<barline><ending number=\"2\" type=\"stop\"/></barline>"}),
         {{0, 1.5, 72}, {1.5, 2.5, 74}, {2.5, 4, 76}, {4, 5.5, 72}, {5.5, 6.5, 74}, {6.5, 8, 77}}},
        {"a note tied from nothing sounds",
         Partwise({Divisions(1) + Note("C5", 1, kTieStop)}),
         {{0, 0.5, 72}}},
        {"tempo marks: sounds, metronome marks, within a measure and in another part",
         Partwise(std::vector<std::vector<std::string>>{
             {Divisions(1) + Direction(Metronome("quarter", "30"), "<sound tempo=\"60\"/>") +
                  Note("C5", 1) + Note("D5", 1) + Direction(Metronome("eighth", "c. 160")) +
                  Note("E5", 1) + Note("F5", 1),
              Note("G5", 2) + Note("A5", 2)},
             {Divisions(1) + Note("r", 4), Tempo("240") + Note("r", 4)}}),
         {{0, 1, 72}, {1, 2, 74}, {2, 2.5, 76}, {2.5, 3, 77}, {3, 3.5, 79}, {3.5, 4, 81}}},
        {"accidentals and microtones",
         Partwise({Divisions(1) + Note("C#5", 1) + Note("Bb4", 1) + Note("F##5", 1) +
                   Note("Dbb5", 1) + Note("G+5", 1) + Note("B-4", 1)}),
         {{0, 0.5, 73}, {0.5, 1, 70}, {1, 1.5, 79}, {1.5, 2, 72}, {2, 2.5, 79.5}, {2.5, 3, 70.5}}},
        {"a transposing part sounds as its transposition says, from where it says it",
         Partwise({Divisions(1) + Note("D5", 1) +
                   "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic>"
                   "<octave-change>-1</octave-change></transpose></attributes>" +
                   Note("D5", 1)}),
         {{0, 0.5, 74}, {0.5, 1, 60}}},
        {"grace notes take no time; cue and unpitched notes take theirs, unheard",
         Partwise({Divisions(1) + Note("C5", 1) + Note("D5", 0, "<grace/>") +
                   Note("E5", 1, "<grace/>") + Note("F5", 1) + Note("G5", 1, "<cue/>") +
                   "<note><unpitched><display-step>E</display-step><display-octave>4</display-"
                   "octave></unpitched><duration>1</duration></note>" +
                   Note("A5", 1)}),
         {{0, 0.5, 72}, {0.5, 1, 77}, {2, 2.5, 81}}},
    };
    for (const Case& c : cases) ExpectHeard(Read(c.score), c.notes, c.what);
}

// The melody's span is wider than its notes: a rest before the first note or after the last one
// must still count.
TEST(MusicXmlTest, RestsAtEitherEndBelongToTheMelody) {
    // The first measure is four quarters, 2 s. In the second, one voice rests for two quarters
    // and, after the backup, another for four, so the end is 2 + 2 = 4 s and not 3 s.
    const Melody melody = Read(Partwise({Divisions(1) + Note("r", 1) + Note("C5", 2) + Note("r", 1),
                                         Note("r", 2) + Backup(2) + Note("r", 4)}));
    ExpectHeard(melody, {{0.5, 1.5, 72}}, "the note");
    EXPECT_EQ(melody.begin_s, 0.0);
    EXPECT_EQ(melody.end_s, 4.0) << "the longest voice of the last measure";
}

// A measure of one whole note, C4 up by its index, with its marks: "|:" and ":|" (":|3" three
// times), "[1,2" and "1,2]" an ending's start and stop, "segno", "coda", "tocoda", "ds",
// "dc" and "fine".
std::string Marked(std::size_t index, const std::string& marks) {
    // Only the first measure states the divisions, one a quarter, and they stay in force for the
    // rest. That makes the duration of 4 below a whole note.
    std::string body = index == 0 ? Divisions(1) : "";
    std::istringstream words(marks);
    // Marks that act at the end of the measure are gathered here and written after the note; those
    // that act at its start go straight into the body, before it.
    std::string barlines;
    for (std::string mark; words >> mark;) {
        if (mark == "|:") body += "<barline><repeat direction=\"forward\"/></barline>";
        if (mark.starts_with(":|")) {
            // A bare ":|" has no times attribute; ":|3" gives times="3".
            const std::string times = mark.size() > 2 ? " times=\"" + mark.substr(2) + "\"" : "";
            barlines += "<barline><repeat direction=\"backward\"" + times + "/></barline>";
        }
        if (mark.starts_with("[")) {
            body += "<barline><ending number=\"" + mark.substr(1) + "\" type=\"start\"/></barline>";
        }
        // The ending's stop is put before what is already gathered, so "[1 :| 1]" writes the stop
        // first and then the backward repeat, although the marks come the other way round.
        if (mark.ends_with("]")) {
            barlines = "<barline><ending number=\"" + mark.substr(0, mark.size() - 1) +
                       "\" type=\"stop\"/></barline>" + barlines;
        }
        // The value "x" is the name by which dalsegno and tocoda below find their target. It comes
        // before the note, so a jump that lands here plays the whole measure.
        if (mark == "segno" || mark == "coda") body += "<sound " + mark + "=\"x\"/>";
        if (mark == "tocoda")
            barlines += Direction("<words>To Coda</words>", "<sound tocoda=\"x\"/>");
        if (mark == "ds") barlines += "<sound dalsegno=\"x\"/>";
        if (mark == "dc") barlines += Direction("<words>D.C.</words>", "<sound dacapo=\"yes\"/>");
        if (mark == "fine") barlines += "<sound fine=\"yes\"/>";
    }
    // The octave tells the measures apart. Note() takes just the last character as the octave, so
    // the index can go no higher than 5, C9.
    return body + Note("C" + std::to_string(4 + index), 4) + barlines;
}

// `played` lists the indexes of the measures in the order they should sound, which is checked by
// pitch and time alone.
TEST(MusicXmlTest, RepeatsAndJumpsPlayTheMeasuresAsWritten) {
    struct Case {
        const char* what;
        std::vector<std::string> marks;
        std::vector<std::size_t> played;
    };
    // A D.C. or D.S. changes how later marks act: "fine" and "tocoda" are passed over the first
    // time and obeyed after the jump, and repeats are then not taken again, which leads straight
    // to the last ending. In the coda case measures 0 to 3 play, the jump goes back to 1, and
    // after 2 the coda at 4 follows. For the ending of passes 1 and 2 no times are given; the
    // ending's numbers alone make three passes.
    const Case cases[] = {
        {"a repeat without its start goes back to the beginning", {"", ":|", ""}, {0, 1, 0, 1, 2}},
        {"the next one to after the last", {"", ":|", "", ":|"}, {0, 1, 0, 1, 2, 3, 2, 3}},
        {"a repeat played three times", {"", "|:", ":|3", ""}, {0, 1, 2, 1, 2, 1, 2, 3}},
        {"endings", {"|:", "[1 :| 1]", "[2 2]", ""}, {0, 1, 0, 2, 3}},
        {"an ending of two measures", {"|:", "[1", ":| 1]", "[2 2]"}, {0, 1, 2, 0, 3}},
        {"an ending of passes 1 and 2 repeats until the third",
         {"|:", "[1,2 :| 1,2]", "[3 3]"},
         {0, 1, 0, 1, 0, 2}},
        {"da capo al fine", {"", "fine", "", "dc"}, {0, 1, 2, 3, 0, 1}},
        {"dal segno al coda", {"", "segno", "tocoda", "ds", "coda"}, {0, 1, 2, 3, 1, 2, 4}},
        {"after a jump, a repeat plays once and its last ending",
         {"|:", "[1 :| 1]", "[2 2]", "dc"},
         {0, 1, 0, 2, 3, 0, 2, 3}},
        {"to coda before the jump goes on", {"tocoda", "dc", "coda"}, {0, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> measures;
        for (std::size_t i = 0; i < c.marks.size(); ++i) measures.push_back(Marked(i, c.marks[i]));
        std::vector<Heard> expected;
        for (std::size_t i = 0; i < c.played.size(); ++i) {
            // A whole note at 120 quarters a minute lasts 2 s, so the i-th measure played starts
            // at 2 * i; measure 2 sounds C6, 60 + 24 = 84.
            expected.push_back({2.0 * i, 2.0 * i + 2, 60.0 + 12 * c.played[i]});
        }
        ExpectHeard(Read(Partwise(measures)), expected, c.what);
    }
}

TEST(MusicXmlTest, TextsComeFromTheWorkAndItsIdentification) {
    // The lyricist stands first so that taking the first creator would fail, the composer has
    // blanks around the name that must go, and of two rights the first is kept.
    const std::string identification =
        "<identification><creator type=\"lyricist\">Jan</creator><creator type=\"composer\"> "
        "Leoš Janáček </creator><rights>© 1926</rights><rights>second</rights></identification>";
    // Both titles are given, so this shows that the work's title goes before the movement's; the
    // last check has the movement's alone.
    const std::string score = Partwise({Divisions(1) + Note("C5", 1)},
                                       "<work><work-title>Sinfonietta</work-title></work>"
                                       "<movement-title>Allegretto</movement-title>" +
                                           identification);
    const Melody melody = Read(score);
    EXPECT_EQ(melody.title, "Sinfonietta");
    EXPECT_EQ(melody.artist, "Leoš Janáček");
    EXPECT_EQ(melody.rights, "© 1926");
    EXPECT_EQ(Read(Partwise({Divisions(1) + Note("C5", 1)},
                            "<movement-title>Allegretto</movement-title>"))
                  .title,
              "Allegretto")
        << "without a work title";
}

TEST(MusicXmlTest, EveryChoiceOfTheReaderIsALine) {
    // The counts are of what is written, not of what is played: the repeat plays the first measure
    // twice, yet its two chords, one grace note and one cue note are counted once. The backup of 3
    // covers two chords and the cue note, as the grace note takes no time despite its duration.
    const std::string score = Partwise(std::vector<std::vector<std::string>>{
        {Divisions(1) + Note("C5", 1) + Note("E5", 1, kChord) + Note("G5", 1, kChord) +
             Note("D5", 1, "<grace/>") + Note("E5", 1) + Note("G5", 1, kChord) +
             Note("F5", 1, "<cue/>") + Backup(3) + Note("C4", 3, "<voice>2</voice>"),
         Note("C5", 4) + "<barline><repeat direction=\"backward\"/></barline>"},
        {Divisions(1) + Note("C3", 4), Note("C3", 4)}});
    // The lists are compared whole, so the order of the lines and their singulars and plurals are
    // checked too.
    EXPECT_EQ(Read(score).choices,
              (std::vector<std::string>{"the first of 2 parts taken; --part picks another",
                                        "no tempo marked: 120 quarters a minute taken",
                                        "repeats unrolled: 2 measures play as 4",
                                        "2 chords reduced to their highest note",
                                        "2 voices reduced to their highest note",
                                        "1 grace note left out", "1 cue note left out"}));
    // The second part has single notes in one voice, so the lines on chords, voices, grace and cue
    // notes go, along with the one on the part. The repeat is written in the first part alone and
    // still unrolls this one.
    ImportOptions second;
    second.part = "2";
    EXPECT_EQ(Read(score, second).choices,
              (std::vector<std::string>{"no tempo marked: 120 quarters a minute taken",
                                        "repeats unrolled: 2 measures play as 4"}))
        << "what the user asked for is no choice";
}

}  // namespace
}  // namespace exporter
