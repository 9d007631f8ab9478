// Ringtone strings: what every piece of a ringtone sounds, the inputs refused and where, the
// text written for known songs, and songs on the format's grid read back unchanged.
#include "export/rtttl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "export/broken_input.h"
#include "export/melody.h"
#include "grid_songs.h"

namespace exporter {
namespace {

struct Heard {
    double start_s;
    double end_s;
    double hz;
};

void ExpectNotes(const std::vector<MelodyNote>& notes, const std::vector<Heard>& heard,
                 const std::string& what) {
    ASSERT_EQ(notes.size(), heard.size()) << what;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(notes[i].start_s, heard[i].start_s, 1e-9) << what << ", note " << i;
        EXPECT_NEAR(notes[i].end_s, heard[i].end_s, 1e-9) << what << ", note " << i;
        EXPECT_NEAR(notes[i].hz, heard[i].hz, 1e-3) << what << ", note " << i;
    }
}

TEST(RtttlTest, EveryPieceSoundsAsWritten) {
    struct Case {
        const char* what;
        const char* text;
        bool revised;
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        {"a4 is 440 Hz, a quarter a beat", "x:d=4,o=5,b=60:a4", false, {{0, 1, 440}}},
        {"the defaults of the control section",
         "x:d=8,o=5,b=120:a,4c6,c#",
         false,
         {{0, 0.25, 880}, {0.25, 0.75, 1046.5023}, {0.75, 1.0, 554.3653}}},
        {"dotted notes, the dot after or before the octave",
         "x:d=4,o=4,b=60:a.,8a#5.,8f.5",
         false,
         {{0, 1.5, 440}, {1.5, 2.25, 932.3275}, {2.25, 3.0, 698.4565}}},
        {"a pause is no note", "x:d=4,o=4,b=60:a,p,2p.,32a", false, {{0, 1, 440}, {5, 5.125, 440}}},
        {"every duration",
         "x:d=4,o=4,b=240:1a,2a,4a,8a,16a,32a",
         false,
         {{0, 1, 440},
          {1, 1.5, 440},
          {1.5, 1.75, 440},
          {1.75, 1.875, 440},
          {1.875, 1.9375, 440},
          {1.9375, 1.96875, 440}}},
        {"h is b", "x:d=4,o=4,b=60:h,b", false, {{0, 1, 493.8833}, {1, 2, 493.8833}}},
        {"no defaults, first octave 6", "x::a", false, {{0, 60.0 / 63, 1760}}},
        {"no defaults, revised octave 4", "x::a", true, {{0, 60.0 / 63, 440}}},
        {"only the octave missing", "x:d=2,b=120:a", false, {{0, 1, 1760}}},
        {"only the octave missing, revised", "x:b=120,d=2:a", true, {{0, 1, 440}}},
        {"the octave given, the revision changes nothing", "x:o=5:a", true, {{0, 60.0 / 63, 880}}},
        {"whitespace and case",
         "  X : D = 4 ,\tO = 4 , B = 60 :\n A , 8 C # 5 . ,\r\n",
         false,
         {{0, 1, 440}, {1, 1.75, 554.3653}}},
        {"controls among the notes and unknown ones",
         "x:d=4,o=4,s=7,b=60:a,b=120,o=5,a,d=2,a",
         false,
         {{0, 1, 440}, {1, 1.5, 880}, {1.5, 2.5, 880}}},
        {"'=' may be left out of the control section", "x:d4,o5,b60:a", false, {{0, 1, 880}}},
        {"no notes at all", "x:d=4,o=4,b=60:", false, {}},
    };
    for (const Case& c : cases) {
        const auto melody = ReadRtttl(c.text, RtttlOptions{c.revised, std::nullopt});
        ASSERT_TRUE(melody) << c.what << ": " << WhereAndWhy(melody.failure());
        ExpectNotes(melody->notes, c.heard, c.what);
    }
}

TEST(RtttlTest, TheNameIsTheTitle) {
    const auto melody = ReadRtttl(" Haunt House :d=4,o=5,b=108:2a4", {});
    ASSERT_TRUE(melody);
    EXPECT_EQ(melody->title, "Haunt House");
}

TEST(RtttlTest, WhatIsNoRingtoneIsRefusedWhereItGoesWrong) {
    struct Case {
        const char* text;
        std::size_t byte;
    };
    // The notes of "x:d=4,o=5,b=60:" begin at byte 15.
    const Case cases[] = {
        {"", 0},
        {"hello world", 11},
        {"x:d=3,o=5,b=60:a", 4},
        {"x:d=4,o=10,b=60:a", 8},
        {"x:d=4,o=5,b=0:a", 12},
        {"x:d=4,o=5,b=:a", 12},
        {"x:d=4,o=5,b=99999999999999999999:a", 12},
        {"x:d=4,o=5,b=1000000:a", 12},
        {"x:d=4,o=5,b=60:a,b=1000000,a", 19},
        {"x:d=4;o=5:a", 5},
        {"x:d=4,o=5,b=60", 14},
        {"x:d=4,o=5,b=60,:a", 15},
        {"x:d=4,o=5,b=60:8x", 16},
        {"x:d=4,o=5,b=60:3a", 15},
        {"x:d=4,o=5,b=60:64a", 15},
        {"x:d=4,o=5,b=60:e#", 16},
        {"x:d=4,o=5,b=60:p#", 16},
        {"x:d=4,o=5,b=60:a,,a", 17},
        {"x:d=4,o=5,b=60:a45", 17},
        {"x:d=4,o=5,b=60:a..", 17},
        {"x:d=4,o=5,b=60:a b", 17},
        {"x:d=4,o=5,b=60:a,d=5,a", 19},
    };
    for (const Case& c : cases) {
        const auto melody = ReadRtttl(c.text, {});
        ASSERT_FALSE(melody) << c.text;
        EXPECT_EQ(melody.failure().place, TextPlace(c.text, c.byte))
            << c.text << ": " << melody.failure().message;
        EXPECT_GT(melody.failure().message.size(), std::string_view("expected ").size()) << c.text;
    }
}

TEST(RtttlTest, KnownSongsAreWrittenSo) {
    struct Case {
        const char* what;
        song::Song song;
        const char* text;
    };
    const Case cases[] = {
        {"100 ms a dotted 8th at 450 (d=8 is shorter than d=16 at 225), the name made safe",
         SongOf(100, {330, 330, 349, 392, 392, 349, 330, 294, 30000, 30000, 262, 262, 262, 262},
                "Ode: to, Joy!"),
         "Ode to Joy:d=8,o=4,b=450:4e.,f.,4g.,f.,e.,d.,4p.,2c."},
        {"250 ms a dotted 16th at 90, three steps in two notes, octaves moved",
         SongOf(250, {131, 7040, 7040, 0, 450, 30000, 3}),
         "Vrandolk:d=16,o=4,b=90:c.,8a.7,a.7,a.,8p."},
        {"500 ms a dotted 16th at 45: a rest held on, six and ten steps in two notes each",
         SongOf(500, {440, 440, 440, 440, 30000, 0,   0,   0,   0,   0,
                      988, 988, 988, 988, 988,   988, 988, 988, 988, 988}),
         "Vrandolk:d=4,o=5,b=45:a.4,p.,8p.,2b.,8b."},
        {"a tone of 18 Hz or less at the start is a rest", SongOf(100, {18, 1, 440}),
         "Vrandolk:d=4,o=4,b=450:p.,8a."},
        {"a title of spaces", SongOf(100, {}, "   "), "Vrandolk:d=4,o=4,b=225:"},
    };
    for (const Case& c : cases) EXPECT_EQ(WriteRtttl(c.song).text, c.text) << c.what;
}

TEST(RtttlTest, TheWriterReportsItsErrorAndTheNotesItMoved) {
    // 450 Hz sounds 450.087 Hz, 39.24 cents above a4; 7040 Hz moves down and 131 Hz up.
    const WrittenText written = WriteRtttl(SongOf(100, {131, 7040, 7040, 0, 450, 30000, 3}));
    EXPECT_NEAR(written.largest_error_cents, 39.241, 0.001);
    EXPECT_EQ(written.moved_by_octaves, 2);
    const WrittenText exact = WriteRtttl(SongOf(100, {262, 4000, 3951}));
    EXPECT_NEAR(exact.largest_error_cents, 23.024, 0.001) << "4000 Hz is nearest b7";
    EXPECT_EQ(exact.moved_by_octaves, 0);
}

TEST(RtttlTest, AHeldToneIsItsRepetition) {
    EXPECT_EQ(WriteRtttl(SongOf(120, {440, 0, 18, 494, 30000, 5})).text,
              WriteRtttl(SongOf(120, {440, 440, 440, 494, 30000, 30000})).text);
}

TEST(RtttlTest, ADelayOffTheGridGetsTheNearestNoteValue) {
    // 110 ms: a dotted 32nd at 100 beats a minute lasts 112.5 ms, nothing listed nearer.
    const WrittenText written = WriteRtttl(SongOf(110, {440, 494}));
    const auto melody = ReadRtttl(written.text, {});
    ASSERT_TRUE(melody) << written.text;
    ASSERT_EQ(melody->notes.size(), 2u);
    EXPECT_NEAR(melody->notes[0].end_s, 0.1125, 1e-9) << written.text;
}

TEST(RtttlTest, SongsOnTheGridComeBack) {
    const std::uint16_t delays_ms[] = {15, 25, 45, 100, 125, 250, 480, 1000};
    std::uint32_t seed = 1;
    for (const std::uint16_t delay_ms : delays_ms) {
        const song::Song song = SongOnTheGrid(delay_ms, 60, 107, seed++);
        const WrittenText written = WriteRtttl(song);
        EXPECT_EQ(written.moved_by_octaves, 0);
        const auto melody = ReadRtttl(written.text, {});
        ASSERT_TRUE(melody) << written.text << "\n" << WhereAndWhy(melody.failure());
        EXPECT_EQ(StepsOf(melody->notes, delay_ms).tones, song.tones) << delay_ms << " ms";
        const auto revised = ReadRtttl(written.text, RtttlOptions{true, std::nullopt});
        ASSERT_TRUE(revised);
        EXPECT_EQ(StepsOf(revised->notes, delay_ms).tones, song.tones) << "o= is always written";
        const std::uint16_t fitting_ms = FittingDelayMs(melody->notes);
        EXPECT_EQ(Timeline(fitting_ms, StepsOf(melody->notes, fitting_ms).tones),
                  Timeline(delay_ms, song.tones))
            << delay_ms << " ms, read at " << fitting_ms;
    }
}

TEST(RtttlTest, KeysOutsideTheOctavesComeBackAnOctaveOrMoreAway) {
    const WrittenText written =
        WriteRtttl(SongOf(100, {*SpeakerToneOf(KeyHz(48)), 30000, *SpeakerToneOf(KeyHz(120))}));
    EXPECT_EQ(written.moved_by_octaves, 2);
    const auto melody = ReadRtttl(written.text, {});
    ASSERT_TRUE(melody);
    // c3 up to c4, c9 down to c7.
    EXPECT_EQ(StepsOf(melody->notes, 100).tones,
              (std::vector<std::uint16_t>{*SpeakerToneOf(KeyHz(60)), song::kRestHz,
                                          *SpeakerToneOf(KeyHz(96))}));
}

}  // namespace
}  // namespace exporter
