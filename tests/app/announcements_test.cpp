// The sentences of the announcements, each from the values it tells.
#include "app/announcements.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using namespace sentence;

song::Song SongWith(std::initializer_list<const char*> texts, std::uint16_t delay_ms) {
    song::Song song;
    std::size_t i = 0;
    for (const char* text : texts) song.info[i++] = Text(text);
    song.delay_ms = delay_ms;
    return song;
}

TEST(AnnouncementsTest, EachSentenceTellsItsValues) {
    struct Case {
        std::string said;
        const char* expected;
    };
    const Case cases[] = {
        {PitchStep(500), "Pitch step 500 hertz."},
        {PitchStep(0), "Pitch step 0 hertz."},
        {Delay(110), "Delay 110 milliseconds."},
        {Delay(65526), "Delay 65526 milliseconds."},  // ten below 0, as the readout shows it
        {Frequency(1800), "1800 hertz."},
        {EditStarts(1, 8), "Editing the file name, up to 8 characters; Enter ends."},
        {EditStarts(2, 15), "Editing the artist, up to 15 characters; Enter ends."},
        {EditStarts(7, 15), "Editing the notes, up to 15 characters; Enter ends."},
        {EditEnds(1, Text("song1")), "File name: song1."},
        {EditEnds(3, Text("Jarni pisen")), "Song title: Jarni pisen."},
        {EditEnds(4, Text("1999")), "Year: 1999."},
        {EditEnds(5, Text("CC")), "Rights: CC."},
        {EditEnds(6, Text()), "Type of song left empty."},
        {EditEnds(7, Text("\x82t\x82")), "Notes: \x82t\x82."},  // code page 437, as typed
        {RecordingStarts(), "Recording."},
        {RecordingEnds(0), "Recording ended: 0 tones."},
        {RecordingEnds(1), "Recording ended: 1 tone."},
        {RecordingEnds(555), "Recording ended: 555 tones."},
        {RecordingEnds(556), "Recording ended: 556 tones, the graph is full."},
        {PlaybackStarts(), "Playing."},
        {PlaybackEnds(PlaybackEnd::Finished), "Playback ended."},
        {PlaybackEnds(PlaybackEnd::Stopped), "Playback stopped."},
        {Saved(Text("song1.raw")), "Saved song1.raw."},
        {Saved(Text(".raw")), "Saved .raw."},
        // The blank texts and the "-" a file writes for them are left out.
        {Loaded(Text("song1.raw"), 3, SongWith({"Art", "-", "1999", " ", "", "x y"}, 150)),
         "Loaded song1.raw: 3 tones, delay 150 milliseconds. Artist: Art. Year: 1999. "
         "Notes: x y."},
        {Loaded(Text("a.raw"), 1, SongWith({}, 100)),
         "Loaded a.raw: 1 tone, delay 100 milliseconds."},
        {LoadFails(Text("song1.raw"), LoadFailure::SongUnreadable),
         "Cannot load song1.raw: it is missing or cannot be read."},
        {LoadFails(Text("song1.raw"), LoadFailure::WorkingFileUnwritable),
         "Cannot load song1.raw: the working file cannot be written."},
        {Ended(), "Vrandolk has ended."},
        {NoScreen(), "The screen cannot be opened. Vrandolk has ended."},
        {RecordingFails(Text("vrandolk.tmp")),
         "Cannot record: vrandolk.tmp cannot be written. Disk error. Vrandolk has ended."},
        {SaveFails(Text("song1.raw"), SaveFailure::NoWorkingFile),
         "Cannot save song1.raw: there is no working file. Disk error. Vrandolk has ended."},
        {SaveFails(Text("song1.raw"), SaveFailure::SongUnwritable),
         "Cannot save song1.raw: it cannot be written. Disk error. Vrandolk has ended."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.said, c.expected);
}

}  // namespace
}  // namespace test
