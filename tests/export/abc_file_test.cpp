// ABC files: a tune picked from several and their listing, the choices a reader makes for its
// user, and the inputs refused at the line and column where they break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abc/heard.h"
#include "export/abc.h"

namespace exporter {
namespace {

using abc_test::Tune;

const std::string kReels =
    "%abc-2.1\n% three tunes, the last broken\n\n"
    "X:1\nT:Speed the Plough\nM:4/4\nK:G\nGABc|\n\n"
    "X:2\nT:Drowsy Maggie\nK:Edor\nE2BE dEBE|\n"
    "X:3\nT:Broken\nCDE\n";

TEST(AbcFileTest, ATuneIsPickedByItsNumberOrTitle) {
    const auto first = ReadAbc(kReels, {});
    ASSERT_TRUE(first) << WhereAndWhy(first.failure());
    EXPECT_EQ(first->title, "Speed the Plough");
    EXPECT_EQ(first->choices,
              std::vector<std::string>{"the first of 3 tunes taken; --tune picks another"});
    for (const char* tune : {"2", " drowsy MAGGIE "}) {
        ImportOptions options;
        options.tune = tune;
        const auto picked = ReadAbc(kReels, options);
        ASSERT_TRUE(picked) << tune;
        EXPECT_EQ(picked->title, "Drowsy Maggie") << tune;
        EXPECT_EQ(picked->notes.size(), 7u) << tune;
        EXPECT_TRUE(picked->choices.empty()) << tune;
    }
    ImportOptions options;
    options.tune = "4";
    const auto none = ReadAbc(kReels, options);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.failure().message, "--tune 4: there are 3 tunes");
    options.tune = "Broken";
    const auto broken = ReadAbc(kReels, options);
    ASSERT_FALSE(broken);
    EXPECT_EQ(WhereAndWhy(broken.failure()),
              "line 16, column 1: expected the key (K:) before the music");
}

TEST(AbcFileTest, TheListSaysWhatEachTuneHolds) {
    const auto lines = ListAbc(kReels);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
              (std::vector<std::string>{
                  "1 Speed the Plough: 4 notes, G4 to C5", "2 Drowsy Maggie: 7 notes, E4 to D5",
                  "3 Broken: line 16, column 1: expected the key (K:) before the music"}));
    const auto others =
        ListAbc("X:1\nK:C\nC\n\nX:2\nT:Quiet\nK:C\nz4\n\nX:3\nT:Two\nV:1\nV:2\nK:C\nC\nV:2\nE\n");
    ASSERT_TRUE(others);
    EXPECT_EQ(*others, (std::vector<std::string>{"1: 1 note, C4 to C4", "2 Quiet: no notes",
                                                 "3 Two: 2 notes, C4 to E4, in 2 voices"}));
    EXPECT_FALSE(ListAbc("no tunes here\n"));
}

TEST(AbcFileTest, AFileWithoutXIsOneTune) {
    const auto melody = ReadAbc("% a scrap\nT:Solo\nK:C\nCDE\n\nnot the tune's\n", {});
    ASSERT_TRUE(melody) << WhereAndWhy(melody.failure());
    EXPECT_EQ(melody->title, "Solo");
    EXPECT_EQ(abc_test::KeysOf(*melody), (std::vector<double>{60, 62, 64}));
    EXPECT_TRUE(melody->choices.empty());
}

TEST(AbcFileTest, EachChoiceForTheUserIsALine) {
    struct Case {
        const char* music;
        std::vector<std::string> choices;
    };
    const Case cases[] = {
        {"[CE] [C] C", {"1 chord reduced to its highest note"}},
        {"[CE] [EG] {a}C {bc}D",
         {"2 chords reduced to their highest notes", "3 grace notes left out"}},
        {"|: [CE] :|", {"1 repeat unrolled", "1 chord reduced to its highest note"}},
        {"C !trill!D \"Am\"E", {}},
    };
    for (const Case& c : cases) {
        const auto melody = ReadAbc(Tune("K:C", c.music), {});
        ASSERT_TRUE(melody) << c.music;
        EXPECT_EQ(melody->choices, c.choices) << c.music;
    }
}

TEST(AbcFileTest, WhatIsNoAbcIsRefusedWhereItGoesWrong) {
    struct Case {
        std::string text;
        const char* where;
    };
    // Tune() puts the fields on line 5 and the music after them.
    const Case cases[] = {
        {"", "line 1, column 1: expected a tune: an X: line, its fields and K:"},
        {"hello\n", "line 1, column 1: expected a tune: an X: line, its fields and K:"},
        {"X:1\nT:t\nCDE\n", "line 3, column 1: expected the key (K:) before the music"},
        {"X:1\nT:t\n", "line 3, column 1: expected the key (K:) to end the tune's header"},
        {"X:1\nT:t\n\nK:C\nC\n",
         "line 3, column 1: expected the key (K:) to end the tune's header"},
        {Tune("K:C", "C ^ D"), "line 6, column 4: expected a note letter, A to G or a to g"},
        {Tune("K:C", "C | 2 D"), "line 6, column 5: expected a note before its length"},
        {Tune("K:C", "C ,D"), "line 6, column 3: expected a note before its octave mark"},
        {Tune("K:C", "C Y D"), "line 6, column 3: expected a note, a rest or a bar line"},
        {Tune("K:C", "C ]"), "line 6, column 3: expected a note, a rest or a bar line"},
        {Tune("K:C", "C [CEG"), "line 6, column 3: expected a ']' to close the chord"},
        {Tune("K:C", "C []"), "line 6, column 4: expected a note in the chord"},
        {Tune("K:C", "C {ab C"), "line 6, column 3: expected a '}' to close the grace notes"},
        {Tune("K:C", "\"Am C"), "line 6, column 1: expected a '\"' to close the annotation"},
        {Tune("K:C", "C C0"), "line 6, column 4: expected a length from 1 to 99999"},
        {Tune("K:C", "C/0"), "line 6, column 3: expected a divisor from 1 to 99999"},
        {Tune("K:C", "^9/2C"),
         "line 6, column 2: expected a microtone of at most 2 semitones, such as ^/ or _3/4"},
        {Tune("K:C", "(1C"),
         "line 6, column 2: expected a tuplet of 2 to 99999 notes, such as (3 or (3:2:3"},
        {Tune("K:C", "C |0 D"), "line 6, column 4: expected an ending from 1 to 64"},
        {Tune("K:C", "C [65 D"), "line 6, column 4: expected an ending from 1 to 64"},
        {Tune("K:C", "> C"), "line 6, column 1: expected a note before the broken rhythm"},
        {Tune("K:C", "C [K:D"), "line 6, column 3: expected a ']' to close the field"},
        {Tune("K:C", "[K:Q] C"), "line 6, column 4: expected a key: a note A to G, HP or none"},
        {Tune("K:Gxyz", "C"),
         "line 5, column 4: expected a mode: maj, m, dor, phr, lyd, mix, aeo, loc or ion"},
        {Tune("K:C ^", "C"), "line 5, column 6: expected a note letter after the accidental"},
        {Tune("M:7/x\nK:C", "C"),
         "line 5, column 5: expected a meter: C, C|, none or a fraction such as 6/8"},
        {Tune("L:1/0\nK:C", "C"), "line 5, column 5: expected a unit length such as 1/8"},
        {Tune("Q:fast=1\nK:C", "C"), "line 5, column 3: expected a tempo such as 1/4=120"},
        {Tune("Q:1/4=\nK:C", "C"), "line 5, column 7: expected a tempo such as 1/4=120"},
        {Tune("Q:=60\nK:C", "C"), "line 5, column 3: expected a tempo such as 1/4=120"},
        {Tune("L:99999\nQ:1/99999=1\nK:C", "C99999"), "a tune that lasts more than 100 days"},
        {Tune("P:a\nK:C", "C"), "line 5, column 3: expected a part order such as A2B or (AB)3"},
        {Tune("K:C", "C\nL:1/4 x"), "line 7, column 7: expected the line's end after the length"},
    };
    for (const Case& c : cases) {
        const auto melody = ReadAbc(c.text, {});
        ASSERT_FALSE(melody) << c.text;
        EXPECT_EQ(WhereAndWhy(melody.failure()), c.where) << c.text;
    }
}

}  // namespace
}  // namespace exporter
