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
        {{"557 steps", "rtttl", "x:d=4,o=5,b=60:" + Repeated("a,", 557)},
         {"in: cut at 556 steps, 556.0 s of 557.0 s; --delay 1002 would hold it whole"}},
        {{"556 steps, what a load takes", "rtttl", "x:d=4,o=5,b=60:" + Repeated("a,", 556)}, {}},
        {{"a PLAY string of every step", "play", "T120 L4 ML O3 A B C D"}, {}},
    };
    for (const Case& c : cases) {
        const auto imported = ImportSong(c.input.bytes, Named(c.input.format), OptionsOf(c.input));
        ASSERT_TRUE(imported) << c.input.what << ": " << WhereAndWhy(imported.failure());
        EXPECT_EQ(ImportWarnings(*imported, "in"), c.warnings) << c.input.what;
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
