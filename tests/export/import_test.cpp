// Melodies made into songs: what the importer says it changed, the inputs it refuses because
// no step of the song would sound, and the title of a MIDI file.
#include "export/import.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/broken_input.h"
#include "smf_bytes.h"

namespace exporter {
namespace {

using namespace smf;

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// One note that bends far above anything the speaker sounds.
std::string TooHigh(std::uint32_t delta) {
    return BendRange(48, 0) + Bend(delta, 16383) + On(0, 127) + Off(480, 127) + Bend(0, 8192);
}

struct Input {
    const char* what;
    std::string_view format;  // its name in the table
    std::string bytes;
    std::optional<std::uint16_t> delay_ms = std::nullopt;
};

const Format& Named(std::string_view name) { return *FormatNamed(name, Way::In); }

ImportOptions OptionsOf(const Input& input) {
    ImportOptions options;
    options.delay_ms = input.delay_ms;
    return options;
}

TEST(ImportTest, TheWarningsCountWhatTheImportChanged) {
    struct Case {
        Input input;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {{"one note too low", "rtttl", "x:d=4,o=0,b=60:c,c5"},
         {"in: 1 note too low for the speaker moved up by octaves"}},
        {{"two notes too low", "rtttl", "x:d=4,o=0,b=60:c,d"},
         {"in: 2 notes too low for the speaker moved up by octaves"}},
        {{"one note too high", "mid", Smf({TooHigh(0) + On(0, 69) + Off(480, 69)})},
         {"in: 1 note too high for the speaker left out"}},
        {{"two notes too high", "mid", Smf({TooHigh(0) + TooHigh(0) + On(0, 69) + Off(480, 69)})},
         {"in: 2 notes too high for the speaker left out"}},
        {{"8 notes of 30 ms in steps of 200 ms", "rtttl", "x:d=32,o=5,b=250:c,d,e,f,g,a,b,c6", 200},
         {"in: 7 of 8 notes dropped (each shorter than a step)"}},
        {{"a 32nd after a whole step", "rtttl", "x:d=4,o=5,b=60:a,32a", 1000},
         {"in: 1 of 2 notes dropped (shorter than a step)"}},
        {{"557 steps on a beat", "rtttl", "x:d=4,o=5,b=60:" + Repeated("a,b,", 278) + "a"},
         {"in: cut at 556 steps, 556.0 s of 557.0 s; its beat of 1000 ms needs 557 steps"}},
        {{"557 steps off any beat", "mid",
          Smf({Repeated(On(0, 69) + Off(480, 69) + On(1, 71) + Off(479, 71), 278) + On(0, 69) +
               Off(480, 69)})},
         {"in: cut at 556 steps, 278.0 s of 278.5 s; --delay 501 would hold it whole"}},
        {{"556 steps, what a load takes", "rtttl", "x:d=4,o=5,b=60:" + Repeated("a,b,", 278)}, {}},
        {{"repeated notes of one step past what halving allows", "rtttl",
          "x:d=4,o=5,b=60:" + Repeated("a,a,b,", 100)},
         {"in: 100 notes of one step sound on into the same note after them; halving the step "
          "would pass 556 steps"}},
        {{"repeated notes of one step at the user's delay", "rtttl", "x:d=4,o=5,b=60:a,a,b", 1000},
         {"in: 1 note of one step sounds on into the same note after it; a shorter --delay "
          "parts them"}},
        {{"a QB64 PLAY string's volume and voice", "play", "ML V50 @2 C D V80 E"},
         {"in: 2 volumes (V) left out: the speaker has one loudness",
          "in: 1 voice (@) left out: the speaker has one voice"}},
        {{"a PLAY string of every step", "play", "T120 L4 ML O3 A B C D"}, {}},
    };
    for (const Case& c : cases) {
        const auto imported = ImportSong(c.input.bytes, Named(c.input.format), OptionsOf(c.input));
        ASSERT_TRUE(imported) << c.input.what << ": " << WhereAndWhy(imported.failure());
        EXPECT_EQ(ImportWarnings(*imported, "in"), c.warnings) << c.input.what;
    }
}

// A tune keeps its beat, in steps of the whole millisecond nearest it, and each of its notes is
// heard: the same note again after one parts from it by a rest.
TEST(ImportTest, ATuneKeepsItsBeatAndEveryRepeatedNoteIsHeard) {
    constexpr std::uint16_t r = song::kRestHz;
    constexpr std::uint16_t c = 523, d = 587, e = 659, g = 784, a = 880;
    struct Case {
        Input input;
        bool legato;
        std::uint16_t delay_ms;
        std::vector<std::uint16_t> tones;
        std::vector<std::string> warnings;
    };
    const std::string smurfs = "s:d=32,o=5,b=200:c,d,16e,c,8d,c";  // 37.5 ms a 32nd
    const std::string twinkle = "t:d=4,o=5,b=120:c,c,g,g,a,a,2g";
    const Case cases[] = {
        {{"a beat of 37.5 ms", "rtttl", smurfs},
         false,
         38,
         {c, d, e, e, c, d, d, d, d, c},
         {"in: the beat of 37.5 ms sounds in steps of 38 ms, 1.3 % slower"}},
        {{"--delay 38 keeps that beat too", "rtttl", smurfs, 38},
         false,
         38,
         {c, d, e, e, c, d, d, d, d, c},
         {"in: the beat of 37.5 ms sounds in steps of 38 ms, 1.3 % slower"}},
        {{"repeated quarters: the step halved", "rtttl", twinkle},
         false,
         250,
         {c, r, c, c, g, r, g, g, a, r, a, a, g, g, g, g},
         {"in: the step halved, so that repeated notes of one step are heard",
          "in: 3 notes repeated at once ended a step early, so that each is heard; --legato "
          "keeps them whole"}},
        {{"--legato sounds them as one", "rtttl", twinkle},
         true,
         500,
         {c, c, g, g, a, a, g, g},
         {}},
        {{"repeats of two steps need no halving", "rtttl", "t:d=4,o=5,b=120:2c,2c,d"},
         false,
         500,
         {c, r, c, c, d},
         {"in: 1 note repeated at once ended a step early, so that each is heard; --legato "
          "keeps them whole"}},
        {{"pauses at the start and the end are the tune's", "rtttl", "t:d=4,o=5,b=120:p,c,d,p"},
         false,
         500,
         {r, c, d, r},
         {}},
        {{"and a PLAY string's", "play", "T120 ML L4 P4 C D P2"}, false, 500, {r, c, d, r, r}, {}},
        {{"a MIDI file from its first note to its last", "mid",
          Smf({On(960, 72) + Off(480, 72) + On(0, 74) + Off(480, 74) + Off(960, 0)})},
         false,
         500,
         {c, d},
         {}},
    };
    for (const Case& k : cases) {
        ImportOptions options = OptionsOf(k.input);
        options.legato = k.legato;
        const auto imported = ImportSong(k.input.bytes, Named(k.input.format), options);
        ASSERT_TRUE(imported) << k.input.what << ": " << WhereAndWhy(imported.failure());
        EXPECT_EQ(imported->song.delay_ms, k.delay_ms) << k.input.what;
        EXPECT_EQ(imported->song.tones, k.tones) << k.input.what;
        EXPECT_EQ(ImportWarnings(*imported, "in"), k.warnings) << k.input.what;
    }
}

TEST(ImportTest, AnInputOfWhichNoStepSoundsANoteIsRefused) {
    struct Case {
        Input input;
        std::string message;
    };
    const Case cases[] = {
        {{"a ringtone of pauses", "rtttl", "x:d=4,o=5,b=60:p,p"}, "no notes"},
        {{"an empty PLAY string", "play", ""}, "no notes"},
        {{"a MIDI file of no tracks", "mid", Header(1, 0, 480)}, "no notes"},
        {{"a MIDI file at 1 us a quarter", "mid", Smf({Tempo(0, 1) + On(0, 69) + Off(480, 69)})},
         "no step of 10 ms sounds a note; 1 of 1 note dropped (shorter than a step)"},
        {{"8 notes of 30 ms in steps of 1000 ms", "rtttl", "x:d=32,o=5,b=250:c,d,e,f,g,a,b,c6",
          1000},
         "no step of 1000 ms sounds a note; 8 of 8 notes dropped (each shorter than a step)"},
        {{"the fastest tempo a ringtone may give", "rtttl", "x:d=4,o=5,b=999999:a"},
         "no step of 10 ms sounds a note; 1 of 1 note dropped (shorter than a step)"},
        {{"notes too high and too short", "mid", Smf({TooHigh(0) + On(0, 69) + Off(1, 69)}), 100},
         "no step of 100 ms sounds a note; 1 note too high for the speaker left out; 1 of 2 "
         "notes dropped (shorter than a step)"},
        {{"a tempo past what a ringtone may give", "rtttl", "x:d=4,o=5,b=99999999999999999999:a"},
         "line 1, column 13: expected a tempo from 1 to 999999 beats a minute"},
    };
    for (const Case& c : cases) {
        const auto imported = ImportSong(c.input.bytes, Named(c.input.format), OptionsOf(c.input));
        ASSERT_FALSE(imported) << c.input.what;
        EXPECT_EQ(WhereAndWhy(imported.failure()), c.message) << c.input.what;
    }
}

TEST(ImportTest, AMidiSongIsNamedAfterItsFirstTrackElseTheTrackOfTheMostSteps) {
    // A melody of four steps over a bass of six, each on a track of its own.
    const std::string melody = On(0, 81) + Off(1920, 81);
    const std::string bass = On(0, 45) + Off(2880, 45);
    struct Case {
        const char* what;
        std::vector<std::string> tracks;
        std::optional<int> track;
        std::string title;
    };
    const Case cases[] = {
        {"the first track's name",
         {Name("Song"), Name("Lead") + melody, Name("Bass") + bass},
         std::nullopt,
         "Song"},
        {"a tempo track of no name: the melody's track",
         {Tempo(0, 500'000), Name("Lead") + melody, Name("Bass") + bass},
         std::nullopt,
         "Lead"},
        {"the same, its tracks the other way round",
         {Tempo(0, 500'000), Name("Bass") + bass, Name("Lead") + melody},
         std::nullopt,
         "Lead"},
        {"a file of one track", {Name("Solo") + melody}, std::nullopt, "Solo"},
        {"the melody's track of no name: none",
         {Tempo(0, 500'000), melody, Name("Bass") + bass},
         std::nullopt,
         ""},
        {"the chosen track's",
         {Name("Song"), Name("Lead") + melody, Name("Bass") + bass},
         3,
         "Bass"},
    };
    for (const Case& c : cases) {
        ImportOptions options;
        options.delay_ms = 500;
        options.track = c.track;
        const auto imported = ImportSong(Smf(c.tracks), Named("mid"), options);
        ASSERT_TRUE(imported) << c.what << ": " << WhereAndWhy(imported.failure());
        EXPECT_EQ(imported->song.info[1].view(), c.title) << c.what;
    }
}

}  // namespace
}  // namespace exporter
