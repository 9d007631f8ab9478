// ABC tunes as they are played: repeats and endings played out, the order of parts, voices
// sounding together or one taken, and a tune that would sound too many notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abc/heard.h"
#include "export/abc.h"
#include "export/abc_play.h"

namespace exporter {
namespace {

using abc_test::ExpectHeard;
using abc_test::KeysOf;
using abc_test::Tune;

// A case passes only if the letters, their start times and the reported number of repeats all
// agree, so a section played in the right order but at the wrong time still fails.
TEST(AbcRepeatTest, RepeatsAndEndingsArePlayedOut) {
    struct Case {
        const char* music;
        const char* keys;  // the letters played, in order
        // Counts the times the music goes back, not the endings: "|: C |1,2 D :|3 E |" goes back
        // after the first and second pass, which makes 2, though C is heard three times.
        std::size_t repeats;
    };
    const Case cases[] = {
        {"|: C D :| E", "CDCDE", 1},
        {"C D :| E", "CDCDE", 1},        // from the start
        {"|: C :| D :| E", "CCDDE", 2},  // the second from the first's end
        {"C |: D :: E :| F |]", "CDDEEF", 2},
        {"C :|: D :||: E :| F", "CCDDEEF", 3},
        {"|: C |1 D :|2 E |", "CDCE", 1},
        {"|: C [1 D :| [2 E |]", "CDCE", 1},
        {"|: C |1 D :| E", "CDCE", 1},
        {"|: C |1,2 D :|3 E |", "CDCDCE", 2},
        {"|: C |1-2 D :|3 E |", "CDCDCE", 2},
        {"|: C |1 D :|2 E || F |]", "CDCEF", 1},
        {"|: C :| D |1 E :|2 F |", "CCDEDF", 2},
    };
    for (const Case& c : cases) {
        const auto melody = ReadAbc(Tune("K:C", c.music), {});
        ASSERT_TRUE(melody) << c.music << ": " << WhereAndWhy(melody.failure());
        std::string letters;
        for (std::size_t i = 0; i < melody->notes.size(); ++i) {
            // The string has one character for each semitone from middle C, with a space for a
            // black key: key 65 gives index 5, F. Cases must therefore stay within keys 60 to 71,
            // the plain capitals.
            letters +=
                "C D EF G A B"[static_cast<int>(abc_test::KeyOfHz(melody->notes[i].hz)) - 60];
            // A unit lasts one second here, so note i has to start at second i. A replayed section
            // must move on in time instead of sounding again at its first place.
            EXPECT_NEAR(melody->notes[i].start_s, static_cast<double>(i), 1e-9) << c.music;
        }
        EXPECT_EQ(letters, c.keys) << c.music;
        // Unrolling is reported as a choice made for the user, and it must be the sole entry, with
        // the singular for 1.
        const std::string said =
            std::to_string(c.repeats) + (c.repeats == 1 ? " repeat" : " repeats") + " unrolled";
        EXPECT_EQ(melody->choices, std::vector<std::string>{said}) << c.music;
    }
}

// What stands before the first P: plays once, ahead of the order. In P:ABA that gives C, then D D,
// E, D D: within an order, part A's repeat goes back to the start of the part, not of the tune.
TEST(AbcRepeatTest, TheHeadersPartsPlayInItsOrder) {
    struct Case {
        const char* order;
        std::vector<double> keys;
    };
    // Before the parts, C; part A is D with a repeat, part B is E.
    const Case cases[] = {
        {"P:ABA\n", {60, 62, 62, 64, 62, 62}},
        {"P:B2A\n", {60, 64, 64, 62, 62}},
        {"P:(AB)2.C\n", {60, 62, 62, 64, 62, 62, 64}},  // no part C: none
        {"P:A\n", {60, 62, 62}},
        {"", {60, 62, 60, 62, 64}},  // as written: the repeat goes back to the start
    };
    for (const Case& c : cases) {
        const auto melody =
            ReadAbc(Tune(std::string(c.order) + "K:C", "C|\nP:A\nD:|\n[P:B] E|"), {});
        ASSERT_TRUE(melody) << c.order << ": " << WhereAndWhy(melody.failure());
        EXPECT_EQ(KeysOf(*melody), c.keys) << c.order;
    }
    // P:B is written while voice 2 is current, yet voice 1's d belongs to part B too. With B
    // first, both voices sound their B notes in the first second and their A notes in the next.
    const std::string voices =
        Tune("P:BA\nV:1\nV:2\nK:C", "P:A\nV:1\nc\nV:2\nC\nP:B\nV:1\nd\nV:2\nD");
    ExpectHeard(ReadAbc(voices, {}), {{0, 1, 74}, {0, 1, 62}, {1, 2, 72}, {1, 2, 60}},
                "a part starts in every voice");
    // No music comes before P:A here, so nothing is played ahead of the order and D opens the
    // tune.
    ExpectHeard(ReadAbc(Tune("P:BA\nK:C", "P:A\nC|\nP:B\nD|"), {}), {{0, 1, 62}, {1, 2, 60}},
                "a part before the first note");
}

TEST(AbcRepeatTest, VoicesSoundTogetherOrOneIsTaken) {
    // Voice S is left after its e and taken up again by [V:S], so its f follows at 2.5 s. The
    // tempo set inside S doubles the speed from second 2, and voice 2, which has no tempo of its
    // own, must follow.
    const std::string text = Tune("V:S name=\"Soprano\"\nV:2\nK:C",
                                  "V:S\nc d [Q:1/4=120] e |\nV:2\nC, D, E, F, |\n[V:S] f");
    const auto both = ReadAbc(text, {});
    ExpectHeard(both,
                {{0, 1, 72},
                 {0, 1, 48},
                 {1, 2, 74},
                 {1, 2, 50},
                 {2, 2.5, 76},
                 {2, 2.5, 52},
                 {2.5, 3, 77},
                 {2.5, 3, 53}},
                "both voices, the tempo of one for both");
    ASSERT_TRUE(both);
    // A voice without name= goes by its identifier, here "2". A note's part is an index from zero
    // into these names.
    EXPECT_EQ(both->part_names, (std::vector<std::string>{"Soprano", "2"}));
    EXPECT_EQ(both->notes[1].part, 1u);
    EXPECT_EQ(both->choices, std::vector<std::string>{
                                 "the highest note of 2 voices at each step; --part picks one"});
    // Spaces around the number are ignored. Voice 2 taken alone keeps the tempo change written in
    // voice S: its third note still lasts half a second.
    for (const char* part : {"2", "  2 "}) {
        ImportOptions options;
        options.part = part;
        const auto second = ReadAbc(text, options);
        ExpectHeard(second, {{0, 1, 48}, {1, 2, 50}, {2, 2.5, 52}, {2.5, 3, 53}}, part);
        ASSERT_TRUE(second);
        // A voice asked for is not a choice made for the user, so nothing is reported.
        EXPECT_TRUE(second->choices.empty());
    }
    ImportOptions options;
    // A name matches in any case. The same options then ask for voice 3 of 2, which fails instead
    // of falling back to the first.
    options.part = "soprano";
    const auto first = ReadAbc(text, options);
    ASSERT_TRUE(first);
    EXPECT_EQ(KeysOf(*first), (std::vector<double>{72, 74, 76, 77}));
    options.part = "3";
    const auto none = ReadAbc(text, options);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.failure().message, "--part 3: there are 2 voices");
}

// The ending marked 1-64 belongs to every pass, so the repeat sign is obeyed until 64 passes have
// sounded. The longer tune writes 16001 notes but would play 1,024,064, so the limit has to be
// held against the notes played, not those written.
TEST(AbcRepeatTest, ATuneOfTooManyNotesIsRefused) {
    // A section of 1001 notes played 64 times sounds 64064; of 16001, past what a tune may.
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += " C/";
    std::string sixteen_thousand;
    for (int i = 0; i < 16; ++i) sixteen_thousand += thousand;
    const auto fewer = ReadAbc(Tune("K:C", "|:" + thousand + " |1-64 C :|"), {});
    ASSERT_TRUE(fewer) << WhereAndWhy(fewer.failure());
    EXPECT_EQ(fewer->notes.size(), 64u * 1001);
    const auto melody = ReadAbc(Tune("K:C", "|:" + sixteen_thousand + " |1-64 C :|"), {});
    ASSERT_FALSE(melody);
    // The place is empty because the excess comes from the playing as a whole and not from one
    // spot in the text.
    EXPECT_EQ(melody.failure().place, "");
    EXPECT_EQ(melody.failure().message, "more than " + std::to_string(abc::kMostNotes) +
                                            " notes with the repeats played out");
}

}  // namespace
}  // namespace exporter
