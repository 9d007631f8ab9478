// Standard MIDI Files read into melodies: files built here byte by byte, and the program's own
// MIDI export read back.
#include "export/midi_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "export/broken_input.h"
#include "export/midi_file.h"
#include "platform/hardware.h"
#include "smf_bytes.h"

namespace exporter {
namespace {

using namespace smf;

double KeyHz(double key) { return 440.0 * std::exp2((key - 69.0) / 12.0); }

Melody Read(const std::string& file, MidiReadOptions options = {}) {
    const Result<Melody> melody = ReadMidi(file, options);
    EXPECT_TRUE(melody) << "broken at " << WhereAndWhy(melody.failure());
    return melody ? *melody : Melody{};
}

// The byte of a failure's place, "byte N".
std::size_t ByteOf(const Failure& failure) {
    const std::string_view place = failure.place;
    EXPECT_TRUE(place.starts_with("byte ")) << place;
    return std::stoul(std::string(place.substr(std::string_view("byte ").size())));
}

void ExpectNotes(std::vector<MelodyNote> notes, std::vector<MelodyNote> expected,
                 const std::string& what) {
    const auto order = [](const MelodyNote& a, const MelodyNote& b) {
        return a.start_s != b.start_s ? a.start_s < b.start_s : a.hz < b.hz;
    };
    std::sort(notes.begin(), notes.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    ASSERT_EQ(notes.size(), expected.size()) << what;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NEAR(notes[i].start_s, expected[i].start_s, 1e-9) << what << ", note " << i;
        EXPECT_NEAR(notes[i].end_s, expected[i].end_s, 1e-9) << what << ", note " << i;
        EXPECT_NEAR(notes[i].hz, expected[i].hz, expected[i].hz * 1e-12) << what << ", note " << i;
    }
}

struct Case {
    const char* what;
    std::string file;
    std::vector<MelodyNote> notes;
};

TEST(MidiReadTest, TimesFollowTheTempoMapOfAllTracksOrSmpte) {
    const double a = KeyHz(69);
    const Case cases[] = {
        {"480 ticks a quarter at the default tempo, format 0",
         Smf({On(0, 69) + Off(480, 69) + On(240, 69) + Off(240, 69)}, 480, 0),
         {{0.0, 0.5, a}, {0.75, 1.0, a}}},
        {"a tempo in the first track times the second's notes",
         Smf({Tempo(0, 1'000'000), On(96, 69) + Off(96, 69)}, 96),
         {{1.0, 2.0, a}}},
        {"a tempo change while a note sounds",
         Smf({Tempo(480, 250'000), On(0, 69) + Off(960, 69)}),
         {{0.0, 0.75, a}}},
        {"tempo changes from every track, in order of their ticks",
         Smf({Tempo(960, 1'000'000), On(0, 69) + Off(1440, 69) + On(0, 69) + Off(480, 69),
              Tempo(480, 250'000)}),
         {{0.0, 1.75, a}, {1.75, 2.75, a}}},
        {"a delta time of four bytes",
         Smf({Tempo(0, 1'000'000) + On(0, 69) + Off(0x0FFFFFFF, 69)}, 1000),
         {{0.0, 0x0FFFFFFF / 1000.0, a}}},
        {"SMPTE, 25 frames of 40 ticks, where tempo means nothing",
         Smf({Tempo(0, 1'000'000) + On(100, 69) + Off(500, 69)}, Smpte(25, 40)),
         {{0.1, 0.6, a}}},
        {"SMPTE, 24 frames of 4 ticks",
         Smf({On(0, 69) + Off(96, 69)}, Smpte(24, 4)),
         {{0.0, 1.0, a}}},
        {"SMPTE, 30 drop frame: 29.97 frames a second",
         Smf({On(0, 69) + Off(3000, 69)}, Smpte(29, 100)),
         {{0.0, 1.001, a}}},
    };
    for (const Case& c : cases) ExpectNotes(Read(c.file).notes, c.notes, c.what);
}

TEST(MidiReadTest, OtherEventsBetweenNotesLeaveThemAsTheyAre) {
    const struct {
        const char* what;
        std::string events;
    } cases[] = {
        {"polyphonic pressure", At(0, {0xA0, 69, 50})},
        {"channel pressure, of one data byte", At(0, {0xD0, 50})},
        {"program changes, of one data byte, the second under running status",
         At(0, {0xC0, 5}) + At(0, {7})},
        {"control changes under running status", At(0, {0xB0, 7, 100}) + At(0, {10, 64})},
        {"a system exclusive message of 200 bytes",
         At(0, {0xF0}) + Quantity(200) + std::string(199, '\x11') + "\xF7"},
        {"an escape of raw bytes", At(0, {0xF7}) + Quantity(3) + Bytes({0xF8, 0xFA, 0x90})},
        {"a text of 300 bytes", Meta(0, 0x01, std::string(300, 'x'))},
        {"a meta event of an unknown type", Meta(0, 0x7E, "abc")},
        {"a pitch bend on another channel", Bend(0, 0, 1)},
        {"notes of other keys and channels ending", Off(0, 70) + Off(0, 69, 1)},
    };
    for (const auto& c : cases) {
        ExpectNotes(Read(Smf({On(0, 69) + c.events + Off(480, 69)})).notes, {{0.0, 0.5, KeyHz(69)}},
                    c.what);
    }
}

TEST(MidiReadTest, NotesRunFromTheirOnToTheirOff) {
    const double c4 = KeyHz(60), e4 = KeyHz(64), a4 = KeyHz(69);
    const Case cases[] = {
        {"running status, and a note on of velocity 0 as the off",
         Smf({On(0, 60) + At(240, {64, 100}) + At(240, {60, 0}) + At(240, {64, 0})}),
         {{0.0, 0.5, c4}, {0.25, 0.75, e4}}},
        {"a note on of a sounding key ends it and starts it again",
         Smf({On(0, 69) + On(240, 69) + Off(240, 69)}),
         {{0.0, 0.25, a4}, {0.25, 0.5, a4}}},
        {"notes still on end with their track at its end of track",
         Smf({On(0, 69) + EndOfTrack(960), On(0, 60) + Off(480, 60)}),
         {{0.0, 1.0, a4}, {0.0, 0.5, c4}}},
        {"or at its last event, where it has no end of track",
         Header(0, 1, 480) + Chunk("MTrk", On(0, 60) + At(480, {0xB0, 7, 90})),
         {{0.0, 0.5, c4}}},
        {"the drums are left out",
         Smf({On(0, 38, 9) + On(0, 69) + Off(480, 38, 9) + Off(0, 69)}),
         {{0.0, 0.5, a4}}},
        {"a note of no length is none", Smf({On(0, 69) + Off(0, 69)}), {}},
        {"All Notes Off and All Sound Off end the channel's notes",
         Smf({On(0, 60) + On(0, 64) + On(0, 69, 1) + At(480, {0xB0, 123, 0}) +
              At(240, {0xB1, 120, 0}) + EndOfTrack(240)}),
         {{0.0, 0.5, c4}, {0.0, 0.5, e4}, {0.0, 0.75, a4}}},
    };
    for (const Case& c : cases) ExpectNotes(Read(c.file).notes, c.notes, c.what);
}

TEST(MidiReadTest, PitchBendTimesItsRangeSplitsNotes) {
    const double up_one = KeyHz(70), a4 = KeyHz(69);
    const std::string bend_down = Bend(0, 0);
    const Case cases[] = {
        {"the whole bend up, 2 semitones by default",
         Bend(0, 16383) + On(0, 69) + Off(480, 69),
         {{0.0, 0.5, KeyHz(69 + 2 * 8191 / 8192.0)}}},
        {"the whole bend down", bend_down + On(0, 69) + Off(480, 69), {{0.0, 0.5, KeyHz(67)}}},
        {"RPN 0 sets the range in semitones",
         BendRange(12, 0) + bend_down + On(0, 69) + Off(480, 69),
         {{0.0, 0.5, KeyHz(57)}}},
        {"and cents",
         BendRange(1, 50) + bend_down + On(0, 69) + Off(480, 69),
         {{0.0, 0.5, KeyHz(67.5)}}},
        {"data entry with no parameter selected sets nothing",
         BendRange(12, 0) + At(0, {0xB0, 6, 5}) + bend_down + On(0, 69) + Off(480, 69),
         {{0.0, 0.5, KeyHz(57)}}},
        {"nor with another RPN selected",
         At(0, {0xB0, 101, 0}) + At(0, {0xB0, 100, 1}) + At(0, {0xB0, 6, 5}) + bend_down +
             On(0, 69) + Off(480, 69),
         {{0.0, 0.5, KeyHz(67)}}},
        {"nor with an NRPN selected after RPN 0",
         At(0, {0xB0, 101, 0}) + At(0, {0xB0, 100, 0}) + At(0, {0xB0, 99, 0}) +
             At(0, {0xB0, 98, 0}) + At(0, {0xB0, 6, 7}) + bend_down + On(0, 69) + Off(480, 69),
         {{0.0, 0.5, KeyHz(67)}}},
        {"Reset All Controllers centres the bend",
         bend_down + At(0, {0xB0, 121, 0}) + On(0, 69) + Off(480, 69),
         {{0.0, 0.5, a4}}},
        {"a bend while a chord sounds splits each note, end to end",
         On(0, 69) + On(0, 60) + Bend(240, 8192 + 4096) + Off(240, 69) + Off(0, 60),
         {{0.0, 0.25, a4}, {0.25, 0.5, up_one}, {0.0, 0.25, KeyHz(60)}, {0.25, 0.5, KeyHz(61)}}},
        {"so does a new range while a note is bent",
         Bend(0, 8192 + 4096) + On(0, 69) + At(240, {0xB0, 101, 0}) + At(0, {0xB0, 100, 0}) +
             At(0, {0xB0, 6, 4}) + Off(240, 69),
         {{0.0, 0.25, up_one}, {0.25, 0.5, KeyHz(71)}}},
        {"the same bend again is no new stretch",
         On(0, 69) + Bend(240, 8192) + Bend(120, 8192) + Off(120, 69),
         {{0.0, 0.5, a4}}},
    };
    for (const Case& c : cases) ExpectNotes(Read(Smf({c.file})).notes, c.notes, c.what);
}

TEST(MidiReadTest, ATrackChosenGivesItsNotesAndNameUnderTheTempoOfAll) {
    const std::string file =
        Smf({Meta(0, 0x03, "Song") + Tempo(0, 1'000'000) + Meta(0, 0x02, "(c) 1991"),
             Meta(0, 0x03, "Lead") + On(0, 69) + Off(480, 69),
             Meta(0, 0x03, "Bass") + On(0, 45) + Off(960, 45)});
    const Melody all = Read(file);
    ExpectNotes(all.notes, {{0.0, 1.0, KeyHz(69)}, {0.0, 2.0, KeyHz(45)}}, "all tracks");
    EXPECT_EQ(all.title, "Song");
    const Melody lead = Read(file, {.track = 2, .channel = std::nullopt});
    ExpectNotes(lead.notes, {{0.0, 1.0, KeyHz(69)}}, "the second track");
    EXPECT_EQ(lead.title, "Lead");
    EXPECT_EQ(lead.rights, "(c) 1991");
    ExpectNotes(Read(file, {.track = 3, .channel = std::nullopt}).notes, {{0.0, 2.0, KeyHz(45)}},
                "the third track");
    for (const int track : {0, 4, -1}) {
        const Result<Melody> melody = ReadMidi(file, {.track = track, .channel = std::nullopt});
        ASSERT_FALSE(melody) << track;
        EXPECT_EQ(melody.failure().place, BytePlace(10)) << track;
    }
}

TEST(MidiReadTest, EveryTracksNameIsKeptAndEachNoteKnowsItsTrack) {
    // A format 1 file as many are: a tempo track with no name, then the named parts.
    const std::string file = Smf({Tempo(0, 1'000'000), Name("Lead") + On(0, 69) + Off(480, 69),
                                  On(0, 45) + Off(960, 45) + Name("Bass") + Name("Again")});
    const Melody all = Read(file);
    EXPECT_EQ(all.title, "");
    EXPECT_EQ(all.part_names, (std::vector<std::string>{"", "Lead", "Bass"}));
    ASSERT_EQ(all.notes.size(), 2u);
    for (const MelodyNote& note : all.notes) {
        EXPECT_EQ(note.part, note.hz == KeyHz(69) ? 1u : 2u) << note.hz;
    }
    const Melody bass = Read(file, {.track = 3, .channel = std::nullopt});
    EXPECT_EQ(bass.title, "Bass");
    ASSERT_EQ(bass.notes.size(), 1u);
    EXPECT_EQ(bass.notes[0].part, 2u);
}

TEST(MidiReadTest, TextsAreTheirBytesLessTrailingNulsAndSpaces) {
    const struct {
        const char* what;
        std::vector<std::string> tracks;
        std::string title, rights;
    } cases[] = {
        {"the first name of the first track",
         {Meta(0, 0x03, std::string("  Tune\0 \r\n", 10)) + Meta(0, 0x03, "Again"),
          Meta(0, 0x03, "Other")},
         "  Tune",
         ""},
        {"the first copyright anywhere, in any bytes",
         {On(0, 69), Meta(0, 0x02, "\xA9 1991 J\xFCrgen\t") + Meta(0, 0x02, "later")},
         "",
         "\xA9 1991 J\xFCrgen"},
        {"no name in the first track is no title", {On(0, 69), Meta(0, 0x03, "Second")}, "", ""},
        {"a text of nothing but NULs", {Meta(0, 0x03, std::string(4, '\0'))}, "", ""},
    };
    for (const auto& c : cases) {
        const Melody melody = Read(Smf(c.tracks));
        EXPECT_EQ(melody.title, c.title) << c.what;
        EXPECT_EQ(melody.rights, c.rights) << c.what;
    }
}

TEST(MidiReadTest, OddButWholeFilesAreRead) {
    const std::string track = Chunk("MTrk", On(0, 69) + Off(480, 69) + EndOfTrack(0));
    const std::string header = Header(1, 1, 480);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a longer header", Chunk("MThd", header.substr(8) + "\1\2\3\4") + track},
        {"chunks of other types", header + Chunk("XFIH", "\x90\x45") + track},
        {"bytes after the last track", header + track + "MTr"},
        {"a track without its end of track", header + Chunk("MTrk", On(0, 69) + Off(480, 69))},
        {"bytes after the end of track", header + Chunk("MTrk", track.substr(8) + "\x90\xFF")},
    };
    for (const auto& c : cases) ExpectNotes(Read(c.file).notes, {{0.0, 0.5, KeyHz(69)}}, c.what);
}

TEST(MidiReadTest, DamagedFilesAreRefusedAtTheByteWhereTheyBreak) {
    const std::string header = Header(0, 1, 480);  // 14 bytes, a track's events from byte 22
    const auto file = [&](const std::string& events) { return header + Chunk("MTrk", events); };
    const struct {
        const char* what;
        std::string file;
        std::size_t byte;
    } cases[] = {
        {"not a MIDI file", "RIFF" + header.substr(4), 0},
        {"a header of 4 bytes", Chunk("MThd", header.substr(8, 4)), 4},
        {"the file ends within the header", header.substr(0, 12), 12},
        {"format 2", Header(2, 1, 480), 8},
        {"format 3", Header(3, 1, 480), 8},
        {"no ticks a quarter", Header(0, 1, 0), 12},
        {"23 frames a second", Header(0, 1, Smpte(23, 40)), 12},
        {"no ticks a frame", Header(0, 1, Smpte(25, 0)), 13},
        {"a track chunk cut short", file(On(0, 69) + Off(480, 69)).substr(0, 27), 27},
        {"fewer tracks than the header counts", Header(1, 2, 480) + Chunk("MTrk", On(0, 69)), 26},
        {"a data byte with no status", file(At(0, {69, 100})), 23},
        {"a data byte after a meta event, which ends running status",
         file(On(0, 69) + Meta(0, 0x01, "x") + At(0, {69, 0})), 32},
        {"a status byte for a data byte", file(At(0, {0x90, 69, 0x80})), 25},
        {"a delta time of five bytes",
         file(At(0, {0xFF, 1, 0}) + Bytes({0x81, 0x80, 0x80, 0x80, 0})), 29},
        {"a meta event's length of five bytes",
         file(Bytes({0, 0xFF, 1, 0x80, 0x80, 0x80, 0x80, 1})), 28},
        {"a meta event longer than its track", file(Bytes({0, 0xFF, 1, 9, 'a', 'b'})), 28},
        {"a track ending within a note", file(Bytes({0, 0x90, 69})), 25},
        {"a track ending after a delta time", file(On(0, 69) + Bytes({0x03})), 27},
        {"a track ending within a delta time", file(On(0, 69) + Bytes({0x83})), 27},
        {"a status of the system's, not a file's", file(On(0, 69) + At(0, {0xF8})), 27},
        {"a tempo of 0", file(Tempo(0, 0)), 23},
        {"a tempo of two bytes", file(Meta(0, 0x51, "\x07\xA1")), 23},
    };
    for (const auto& c : cases) {
        const Result<Melody> melody = ReadMidi(c.file, {});
        ASSERT_FALSE(melody) << c.what;
        EXPECT_EQ(melody.failure().place, BytePlace(c.byte))
            << c.what << ": " << melody.failure().message;
        EXPECT_FALSE(melody.failure().message.empty()) << c.what;
    }
}

TEST(MidiReadTest, HostileFilesAreRefusedOrReadWithinBounds) {
    // Every key on, then bends that split all 128 of them: up to the most notes a file may
    // give, and past them.
    const auto split = [](int bends) {
        std::string events;
        for (int key = 0; key < 128; ++key) events += On(0, key);
        for (int i = 0; i < bends; ++i) events += Bend(1, i % 2 == 0 ? 0 : 16383);
        return Smf({events + EndOfTrack(1)});
    };
    EXPECT_EQ(Read(split(7811)).notes.size(), 128u * 7812);
    // Past them at the end of the track, and at the 7813th bend: 128 notes on of 4 bytes from
    // byte 22, then bends of 4 bytes, each from its delta time.
    const std::string many = split(7812);
    const Result<Melody> too_many = ReadMidi(many, {});
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.failure().place, BytePlace(many.size() - 7)) << too_many.failure().message;
    const Result<Melody> far_too_many = ReadMidi(split(9000), {});
    ASSERT_FALSE(far_too_many);
    EXPECT_EQ(far_too_many.failure().place, BytePlace(22u + 128 * 4 + 7812 * 4 + 1))
        << far_too_many.failure().message;

    // Every byte of a whole file changed to other values: read or refused within the file,
    // and every cut of it refused where it ends.
    const std::string file = Smf({Meta(0, 0x03, "T") + Tempo(0, 400'000) + BendRange(3, 0),
                                  On(0, 69) + Bend(100, 9000) + At(10, {0xB0, 7, 1}) +
                                      At(0, {0xF0, 2, 1, 0xF7}) + Off(100, 69)});
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (const int value : {0x00, 0x7F, 0x80, 0xF0, 0xFF}) {
            std::string changed = file;
            changed[at] = static_cast<char>(value);
            if (const Result<Melody> melody = ReadMidi(changed, {}); !melody) {
                EXPECT_LE(ByteOf(melody.failure()), file.size()) << at;
            }
        }
        const Result<Melody> cut = ReadMidi(file.substr(0, at), {});
        ASSERT_FALSE(cut) << at;
        if (at >= 4) {
            EXPECT_EQ(cut.failure().place, BytePlace(at)) << cut.failure().message;
        }
    }
}

TEST(MidiReadTest, TheMidiExportReadsBackAsItsSteps) {
    const song::SongSteps songs[] = {
        {100, {262, 294, 330, 349, 392, 440, 494, 523}},
        // Tones of 18 Hz or less let the note before sound on; tones above the highest key and
        // the rest of the song files are rests; a run of one tone is one note, as it sounds.
        {37, {18, 440, 0, 18, 30000, 880, 880, 15000, 12, 20, 1000, 12000, 1}},
        {1, {19, 65535, 4186, 100, 100, 18}},
    };
    for (const song::SongSteps& steps : songs) {
        int rests = 0;
        const Melody melody = Read(MidiFileOf(song::Song{{}, steps.delay_ms, steps.tones}, rests));
        std::vector<MelodyNote> expected;
        bool sounding = false;
        std::uint16_t run = 0;
        for (std::size_t i = 0; i < steps.tones.size(); ++i) {
            const double at_s = static_cast<double>(i * steps.delay_ms) / 1000.0;
            const std::uint16_t tone = steps.tones[i];
            if (tone <= platform::kSpeakerSilentMaxHz || tone == run) continue;
            run = tone;
            if (sounding) expected.back().end_s = at_s;
            const std::optional<MidiNote> note = MidiNoteOf(tone);
            sounding = note.has_value();
            if (!note) continue;
            const double bend = (note->bend - 8192) / 8192.0 * kBendRangeSemitones;
            expected.push_back({at_s, 0.0, KeyHz(note->note + bend)});
            // The speaker's own pitch within the bend's rounding.
            const double divisor = platform::kTimerClockHz / tone;
            EXPECT_NEAR(expected.back().hz, platform::kTimerClockHz / divisor, tone * 4e-6);
        }
        if (sounding) {
            expected.back().end_s =
                static_cast<double>(steps.tones.size() * steps.delay_ms) / 1000.0;
        }
        ExpectNotes(melody.notes, expected, "steps of " + std::to_string(steps.delay_ms) + " ms");
    }
}

}  // namespace
}  // namespace exporter
