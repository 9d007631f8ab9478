// ABC tunes note by note: what each piece of the notation sounds as, the keys and modes, the
// unit length and tempo where a tune does not give them, and a tune's texts and span.
#include "export/abc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abc/heard.h"

namespace exporter {
namespace {

using abc_test::ExpectHeard;
using abc_test::Heard;
using abc_test::KeysOf;
using abc_test::Tune;

// The tunes here run at one second to the unit unless a case changes it, so times read directly as
// written lengths: C3/2 lasts 1.5 s.
TEST(AbcTest, EveryPieceSoundsAsWritten) {
    struct Case {
        // Passed on as the label of the comparison, so that a failure says which piece of notation
        // broke.
        const char* what;
        const char* fields;
        const char* music;
        // Start and end in seconds, then the key, where 60 is middle C and fractions are
        // microtones. Rests have no entry and show only as a gap between one end and the next
        // start.
        std::vector<Heard> heard;
    };
    // Some sums behind the numbers: G>>A splits two units as 1.75 and 0.25. In 3/4, Z2 is two bars
    // of three units, so the C after it starts at 4 + 6 = 10. (3:2:2 shortens two notes to 2/3
    // each and leaves the third whole. (2 stretches its notes to 1.5, and (5 in 6/8 gives 3/5 =
    // 0.6 each. In K:G, ^/F is 65.5, half a step above the natural 65 and not above the key's 66.
    const Case cases[] = {
        {"capitals from middle C, small letters an octave up, ' and , an octave each",
         "K:C",
         "C c C, c' C,, c''",
         {{0, 1, 60}, {1, 2, 72}, {2, 3, 48}, {3, 4, 84}, {4, 5, 36}, {5, 6, 96}}},
        {"lengths",
         "K:C",
         "C2 C/2 C/ C// C3/2 C3/ C4",
         {{0, 2, 60},
          {2, 2.5, 60},
          {2.5, 3, 60},
          {3, 3.25, 60},
          {3.25, 4.75, 60},
          {4.75, 6.25, 60},
          {6.25, 10.25, 60}}},
        {"accidentals",
         "K:C",
         "^C _D =E ^^F __B",
         {{0, 1, 61}, {1, 2, 61}, {2, 3, 64}, {3, 4, 67}, {4, 5, 69}}},
        {"an accidental lasts to the bar line, for its letter in its octave",
         "K:C",
         "^C C c | C",
         {{0, 1, 61}, {1, 2, 61}, {2, 3, 72}, {3, 4, 60}}},
        {"a natural against the key, to the bar line",
         "K:G",
         "F =F F | F f",
         {{0, 1, 66}, {1, 2, 65}, {2, 3, 65}, {3, 4, 66}, {4, 5, 78}}},
        {"microtones, from the natural note",
         "K:G",
         "^/F _/E ^3/4C",
         {{0, 1, 65.5}, {1, 2, 63.5}, {2, 3, 60.75}}},
        {"broken rhythm",
         "K:C",
         "C>D E<F G>>A B<<c",
         {{0, 1.5, 60},
          {1.5, 2, 62},
          {2, 2.5, 64},
          {2.5, 4, 65},
          {4, 5.75, 67},
          {5.75, 6, 69},
          {6, 6.25, 71},
          {6.25, 8, 72}}},
        {"rests: z and x of units, Z and X of whole bars",
         "M:3/4\nK:C",
         "z C x C Z2 C X C",
         {{1, 2, 60}, {3, 4, 60}, {10, 11, 60}, {14, 15, 60}}},
        {"ties join one key, its accidental carried over the bar line; other keys stay apart",
         "K:C",
         "C2-C2 D-E ^F-|F",
         {{0, 4, 60}, {4, 5, 62}, {5, 6, 64}, {6, 8, 66}}},
        {"triplets, duplets and (p:q:r",
         "K:C",
         "(3CDE F (2CD (3:2:2 C D E",
         {{0, 2.0 / 3, 60},
          {2.0 / 3, 4.0 / 3, 62},
          {4.0 / 3, 2, 64},
          {2, 3, 65},
          {3, 4.5, 60},
          {4.5, 6, 62},
          {6, 20.0 / 3, 60},
          {20.0 / 3, 22.0 / 3, 62},
          {22.0 / 3, 25.0 / 3, 64}}},
        {"in a compound meter, (5 is in the time of 3",
         "M:6/8\nK:C",
         "(5CDEFG A",
         {{0, 0.6, 60}, {0.6, 1.2, 62}, {1.2, 1.8, 64}, {1.8, 2.4, 65}, {2.4, 3, 67}, {3, 4, 69}}},
        {"a chord is its highest note, as long as its first note",
         "K:C",
         "[CEG]2 [E2G2c] [G,c]/ [^cE]",
         {{0, 2, 67}, {2, 4, 72}, {4, 4.5, 72}, {4.5, 5.5, 73}}},
        {"grace notes, decorations, annotations and slurs pass",
         "K:C",
         "{ab}C {/g}D !trill!E ~F .G \"Am\"A \"^up\"(B Hc) Td u e v f +fermata+g",
         {{0, 1, 60},
          {1, 2, 62},
          {2, 3, 64},
          {3, 4, 65},
          {4, 5, 67},
          {5, 6, 69},
          {6, 7, 71},
          {7, 8, 72},
          {8, 9, 74},
          {9, 10, 76},
          {10, 11, 77},
          {11, 12, 79}}},
        {"fields among the notes, inline and on lines of their own",
         "K:C",
         "C [K:D] F [L:1/8] F F [Q:1/4=120] F2 |\nK:Bb\nL:1/4\nB [M:3/4] Z",
         {{0, 1, 60}, {1, 2, 66}, {2, 2.5, 66}, {2.5, 3, 66}, {3, 3.5, 66}, {3.5, 4, 70}}},
        {"comments, directives, continuations and an old line break (!)",
         "K:C % the key",
         "C D % a comment\n%%MIDI program 1\nE \\\nF !\nG",
         {{0, 1, 60}, {1, 2, 62}, {2, 3, 64}, {3, 4, 65}, {4, 5, 67}}},
        {"an overlay sounds from its bar's start",
         "K:C",
         "c d & C D | e",
         {{0, 1, 72}, {0, 1, 60}, {1, 2, 74}, {1, 2, 62}, {2, 3, 76}}},
    };
    for (const Case& c : cases) ExpectHeard(ReadAbc(Tune(c.fields, c.music), {}), c.heard, c.what);
}

// Signatures are tested by the letters they should change, and often by one they should not: G
// raises F to 66 but leaves c at 72.
TEST(AbcTest, EveryKeyAndModeHasItsSignature) {
    struct Case {
        const char* key;
        const char* music;
        // The key of each letter in the music, in order. C# and Cb carry all seven signs, so their
        // B and C leave the octave: B becomes 72 and C becomes 59.
        std::vector<double> keys;
    };
    // With exp the listed accidentals stand alone, so "D exp _b" has a plain F. Without it they
    // are added to the mode: "Dphr ^F" keeps B and E flat and raises F. Modes are accepted in any
    // case and by their first three letters. The clef and transpose settings leave the sounding
    // notes as they are, and an empty key has no sharps or flats.
    const Case cases[] = {
        {"C", "F B", {65, 71}},
        {"G", "F c", {66, 72}},
        {"Bb", "B E A", {70, 63, 69}},
        {"C#", "C B", {61, 72}},
        {"Cb", "C F", {59, 64}},
        {"F#m", "F C G", {66, 61, 68}},
        {"Am", "G", {67}},
        {"Emin", "F", {66}},
        {"A Dorian", "F B", {66, 71}},
        {"E phrygian", "F", {65}},
        {"F lydian", "B", {71}},
        {"G Mix", "F", {65}},
        {"D aeolian", "B", {70}},
        {"B loc", "F", {65}},
        {"Cion", "F", {65}},
        {"Dmaj", "F C", {66, 61}},
        {"HP", "F C G", {66, 61, 67}},
        {"Hp", "F C G", {66, 61, 67}},
        {"none", "F B", {65, 71}},
        {"D exp _b", "F B", {65, 70}},
        {"Dphr ^F", "F B E", {66, 70, 63}},
        {"C^f^c", "F C", {66, 61}},
        {"G clef=bass transpose=-2", "F", {66}},
        {"", "F", {65}},
    };
    for (const Case& c : cases) {
        const auto melody = ReadAbc(Tune(std::string("K:") + c.key, c.music), {});
        ASSERT_TRUE(melody) << c.key << ": " << WhereAndWhy(melody.failure());
        // The expected values are doubles compared exactly, which holds because these keys are
        // whole numbers.
        EXPECT_EQ(KeysOf(*melody), c.keys) << "K:" << c.key;
    }
}

TEST(AbcTest, TheUnitLengthAndTempoHaveTheirDefaults) {
    struct Case {
        const char* fields;
        double note_s;  // of C
    };
    // A tempo gives the time of the length before its equals sign. With 3/8=40 three eighths take
    // 1.5 s, so one takes 0.5 s; with 1/4 1/4=60 the lengths add up to a half in 1 s, so an eighth
    // takes 0.25 s. A tempo of words alone leaves the default, and Q may come before L.
    const Case cases[] = {
        {"M:2/4", 0.125},  // 1/16 below a meter of 3/4, at 120 quarters a minute
        {"M:3/4", 0.25},
        {"M:C", 0.25},
        {"M:C|", 0.25},
        {"M:none", 0.25},
        {"", 0.25},
        {"L:1/8\nQ:120", 0.25},   // quarters a minute
        {"L:1/8\nQ:C=120", 0.5},  // unit lengths a minute
        {"L:1/8\nQ:C2=120", 0.25},
        {"L:1/8\nQ:3/8=40", 0.5},
        {"L:1/8\nQ:1/4 1/4=60", 0.25},
        {"L:1/8\nQ:\"Allegro\" 1/4=90", 1.0 / 3},
        {"L:1/8\nQ:\"Allegro\"", 0.25},
        {"Q:1/4=90\nL:1/8", 1.0 / 3},
        {"M:(2+3+2)/8", 0.25},
    };
    for (const Case& c : cases) {
        // The text is put together by hand because Tune's units last a second, which would hide
        // the defaults. The line break is added only after a field, since an empty line would end
        // the tune before its K:.
        const std::string text =
            "X:1\n" + std::string(c.fields) + (*c.fields ? "\n" : "") + "K:C\nC\n";
        ExpectHeard(ReadAbc(text, {}), {{0, c.note_s, 60}}, c.fields);
    }
}

TEST(AbcTest, TheTextsAndTheTunesSpan) {
    // The escaped percent sign stays in the title while the bare one starts a comment. The +: line
    // continues the second title, which is not used, so neither may show up in the result.
    const auto melody = ReadAbc(
        "X:7\nT:The Boys \\% Girls % a comment\nT:Another title\n+: goes on\nC:Trad.\nL:1/4\n"
        "Q:1/4=60\nK:C\nz C z2 |]\n",
        {});
    ASSERT_TRUE(melody) << WhereAndWhy(melody.failure());
    EXPECT_EQ(melody->title, "The Boys % Girls");
    EXPECT_EQ(melody->artist, "Trad.");
    // The span covers the whole tune and not just its sound: z, C and z2 make four units of one
    // second, though the note itself lasts from 1 to 2.
    EXPECT_EQ(melody->begin_s, 0.0);
    EXPECT_EQ(melody->end_s, 4.0) << "the rests before and after the note are the tune's";
    ExpectHeard(melody, {{1, 2, 60}}, "the note after a rest");
    EXPECT_TRUE(melody->choices.empty());
    // Here +: continues the title that is used, and the two pieces are joined by a space.
    const auto continued = ReadAbc("X:1\nT:Speed the\n+:Plough\nK:C\nC\n", {});
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->title, "Speed the Plough");
}

}  // namespace
}  // namespace exporter
