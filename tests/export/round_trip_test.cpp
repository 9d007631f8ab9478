// What the exporter writes in a format that has an importer comes back through the importer
// as the song it was, for songs on the format's grid.
#include <gtest/gtest.h>

#include "export/broken_input.h"
#include "export/import.h"
#include "export/midi_file.h"
#include "export/play_string.h"
#include "export/rtttl.h"
#include "grid_songs.h"

namespace exporter {
namespace {

std::string Exported(std::string_view format, const song::Song& song) {
    if (format == "mid") {
        int rests = 0;
        return MidiFileOf(song, rests);
    }
    return format == "rtttl" ? WriteRtttl(song).text : WritePlayString(song).text;
}

// MIDI's grid: any delay (a tick is a millisecond), the keys the speaker and MIDI both hold;
// the ringtone's and the PLAY string's, the delays and keys their writers name.
TEST(RoundTripTest, ImportOfTheExportGivesTheSongBack) {
    struct Case {
        std::string_view format;
        std::uint16_t delay_ms;
        int lowest_key, highest_key;
    };
    const Case cases[] = {
        {"mid", 1, 24, 120},     {"mid", 37, 24, 120},    {"mid", 1000, 24, 120},
        {"rtttl", 125, 60, 107}, {"rtttl", 250, 60, 107}, {"play", 100, 24, 107},
        {"play", 64, 24, 107},
    };
    std::uint32_t seed = 100;
    for (const Case& c : cases) {
        song::Song song = SongOnTheGrid(c.delay_ms, c.lowest_key, c.highest_key, seed++);
        song.info[1] = Text("Zpet");
        const std::string bytes = Exported(c.format, song);
        ImportOptions options;
        options.delay_ms = c.delay_ms;
        // A run longer than any one note value is several notes of its key in a ringtone or a
        // PLAY string, which an import would part; a MIDI file has a note a run.
        options.legato = c.format != "mid";
        const auto imported = ImportSong(bytes, *FormatNamed(c.format, Way::In), options);
        ASSERT_TRUE(imported) << WhereAndWhy(imported.failure());
        EXPECT_EQ(imported->song.tones, song.tones) << c.format << " at " << c.delay_ms << " ms";
        if (c.format != "play") {  // which has no title
            EXPECT_EQ(imported->song.info[1].view(), "Zpet");
        }
        EXPECT_EQ(imported->moved_up + imported->dropped, 0);
    }
}

}  // namespace
}  // namespace exporter
