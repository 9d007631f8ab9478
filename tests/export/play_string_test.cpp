// PLAY strings: what each command sounds and for how long, the strings refused and where, the
// text written for known songs, and songs on the format's grid read back unchanged.
#include "export/play_string.h"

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

TEST(PlayStringTest, EachCommandSoundsAsBasicPlaysIt) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        {"T120 L4 O4 MN at first: O4 A is 880 Hz, 7/8 of a quarter", "A", {{0, 0.4375, 880}}},
        {"ML sounds the whole note", "MLA", {{0, 0.5, 880}}},
        {"MS three quarters of it", "MSA", {{0, 0.375, 880}}},
        {"MN again after ML", "MLAMNA", {{0, 0.5, 880}, {0.5, 0.9375, 880}}},
        {"MS on a dotted half", "MSL2A.", {{0, 1.125, 880}}},
        {"middle C begins octave 3", "MLO3C", {{0, 0.5, 261.6256}}},
        {"tempo and length", "MLT60L8C", {{0, 0.5, 523.2511}}},
        {"a length after a note is that note's only", "MLL8A2A", {{0, 1.0, 880}, {1.0, 1.25, 880}}},
        {"each dot adds half the last addition, on pauses too",
         "MLA.A..P4.A",
         {{0, 0.75, 880}, {0.75, 1.625, 880}, {2.375, 2.875, 880}}},
        {"sharps and flats",
         "MLO2C#E-G+B-",
         {{0, 0.5, 138.5913}, {0.5, 1, 155.5635}, {1, 1.5, 207.6523}, {1.5, 2, 233.0819}}},
        {"up and down an octave, never past 0 or 6",
         "MLO4A>A<<AO6>AO0<C",
         {{0, 0.5, 880}, {0.5, 1, 1760}, {1, 1.5, 440}, {1.5, 2, 3520}, {2, 2.5, 32.7032}}},
        {"N37 is middle C, N0 a rest, N1 to N84 O0 C to O6 B",
         "MLN37N0N84N1",
         {{0, 0.5, 261.6256}, {1, 1.5, 3951.0664}, {1.5, 2, 32.7032}}},
        {"N takes L and dots", "MLL8N49.", {{0, 0.375, 523.2511}}},
        {"a pause lasts as L would", "MLP8AP1A", {{0.25, 0.75, 880}, {2.75, 3.25, 880}}},
        {"the tempo's limits",
         "MLT32L1CT255L64C",
         {{0, 7.5, 523.2511}, {7.5, 7.5 + 240.0 / 255 / 64, 523.2511}}},
        {"MF and MB change nothing; spaces and case do not matter",
         "mf t 60 ml mb o 3 a 2 .",
         {{0, 3, 440}}},
        {"nothing", "  ", {}},
    };
    for (const Case& c : cases) {
        const auto melody = ReadPlayString(c.text);
        ASSERT_TRUE(melody) << c.what << ": " << WhereAndWhy(melody.failure());
        ASSERT_EQ(melody->notes.size(), c.heard.size()) << c.what;
        for (std::size_t i = 0; i < c.heard.size(); ++i) {
            const MelodyNote& note = melody->notes[i];
            EXPECT_NEAR(note.start_s, c.heard[i].start_s, 1e-9) << c.what << ", note " << i;
            EXPECT_NEAR(note.end_s, c.heard[i].end_s, 1e-9) << c.what << ", note " << i;
            EXPECT_NEAR(note.hz, c.heard[i].hz, 1e-3) << c.what << ", note " << i;
        }
    }
}

TEST(PlayStringTest, WhatBasicWouldRefuseIsRefusedWhereItGoesWrong) {
    struct Case {
        const char* text;
        std::size_t byte;
    };
    const Case cases[] = {
        {"H", 0},    {"R4", 0}, {"XA$;", 0}, {"T31", 1},      {"T256", 1}, {"T", 1},
        {"T=X;", 1}, {"L0", 1}, {"L65", 1},  {"O7", 1},       {"N85", 1},  {"P0", 1},
        {"P", 1},    {"A0", 1}, {"A65", 1},  {"CE#", 2},      {"B+", 1},   {"C-", 1},
        {"F-", 1},   {"MX", 1}, {"M", 1},    {"ML  A  Q", 7},
    };
    for (const Case& c : cases) {
        const auto melody = ReadPlayString(c.text);
        ASSERT_FALSE(melody) << c.text;
        EXPECT_EQ(melody.failure().place, TextPlace(c.text, c.byte))
            << c.text << ": " << melody.failure().message;
        EXPECT_GT(melody.failure().message.size(), std::string_view("expected ").size()) << c.text;
    }
}

TEST(PlayStringTest, KnownSongsAreWrittenSo) {
    struct Case {
        const char* what;
        song::Song song;
        const char* text;
    };
    const Case cases[] = {
        {"100 ms a 16th at T150, octaves by < and >",
         SongOf(100, {440, 440, 494, 30000, 30000, 523, 262}), "T150L16MLO3A8BP8>C<C"},
        {"125 ms a 24th at T80, octaves moved, a held tone",
         SongOf(125, {20, 3951, 3951, 0, 30000, 8000}), "T80L24MLO0D#O6B8P24B"},
        {"thirty steps of 100 ms a half at T40", SongOf(100, std::vector<std::uint16_t>(30, 440)),
         "T40L2MLO3A"},
        {"a tone of 18 Hz or less at the start is a rest", SongOf(100, {18, 1, 440}),
         "T40L60MLP30O3A"},
        {"no tones", SongOf(100, {}), "T40L60ML"},
    };
    for (const Case& c : cases) EXPECT_EQ(WritePlayString(c.song).text, c.text) << c.what;
}

TEST(PlayStringTest, TheWriterReportsItsErrorAndTheNotesItMoved) {
    // 450 Hz sounds 450.087 Hz, 39.24 cents above O3 A; 20 Hz moves up, 8000 Hz down.
    const WrittenText written = WritePlayString(SongOf(100, {450, 20, 3951, 30000, 8000}));
    EXPECT_NEAR(written.largest_error_cents, 48.684, 0.001) << "20 Hz, nearest D#0";
    EXPECT_EQ(written.moved_by_octaves, 2);
    const WrittenText in_range = WritePlayString(SongOf(100, {450, 33, 3951}));
    EXPECT_NEAR(in_range.largest_error_cents, 39.241, 0.001);
    EXPECT_EQ(in_range.moved_by_octaves, 0);
}

TEST(PlayStringTest, AHeldToneIsItsRepetition) {
    EXPECT_EQ(WritePlayString(SongOf(120, {440, 0, 18, 494, 30000, 5})).text,
              WritePlayString(SongOf(120, {440, 440, 440, 494, 30000, 30000})).text);
}

TEST(PlayStringTest, ADelayOffTheGridGetsTheNearestNoteValue) {
    // 7 ms: the shortest note, a 64th at T255, lasts 14.7 ms.
    const WrittenText written = WritePlayString(SongOf(7, {440, 494}));
    const auto melody = ReadPlayString(written.text);
    ASSERT_TRUE(melody) << written.text;
    ASSERT_EQ(melody->notes.size(), 2u);
    EXPECT_NEAR(melody->notes[0].end_s, 240.0 / 255 / 64, 1e-9) << written.text;
}

TEST(PlayStringTest, SongsOnTheGridComeBack) {
    const std::uint16_t delays_ms[] = {15, 16, 36, 64, 100, 125, 375, 1000};
    std::uint32_t seed = 11;
    for (const std::uint16_t delay_ms : delays_ms) {
        const song::Song song = SongOnTheGrid(delay_ms, 24, 107, seed++);
        const WrittenText written = WritePlayString(song);
        EXPECT_EQ(written.moved_by_octaves, 0);
        const auto melody = ReadPlayString(written.text);
        ASSERT_TRUE(melody) << written.text << "\n" << WhereAndWhy(melody.failure());
        EXPECT_EQ(StepsOf(melody->notes, delay_ms).tones, song.tones) << delay_ms << " ms";
        const std::uint16_t fitting_ms = FittingDelayMs(melody->notes);
        EXPECT_EQ(Timeline(fitting_ms, StepsOf(melody->notes, fitting_ms).tones),
                  Timeline(delay_ms, song.tones))
            << delay_ms << " ms, read at " << fitting_ms;
    }
}

}  // namespace
}  // namespace exporter
