// Buzzer sketches and C headers: the notes they hold, their identifiers and their comments,
// against texts checked by hand.
#include "export/sketch.h"

#include <gtest/gtest.h>

#include <sstream>

#include "grid_songs.h"

namespace exporter {
namespace {

// The text from `from` to the line that holds `to`, both included.
std::string Between(const std::string& text, std::string_view from, std::string_view to) {
    // Where `from` is missing, each search that starts from npos gives npos again. The check below
    // then returns an empty text, because substr would throw for a start of npos.
    const std::size_t start = text.find(from);
    const std::size_t end = text.find('\n', text.find(to, start));
    return start == std::string::npos ? "" : text.substr(start, end + 1 - start);
}

// Steps join into one note while the sound stays the same. At 100 ms, 440, 440 and a held 10 make
// {440, 300}, and 30000 and 20000 are both rests, so they make {0, 200}. Milliseconds are 16-bit,
// so two steps of 40000 ms, 80000 in all, are split into 65535 + 14465, while a run of exactly
// 65535 stays whole.
TEST(SketchTest, EachRunIsANoteOfItsHzAndMilliseconds) {
    struct Case {
        const char* what;
        song::Song song;
        const char* notes;
    };
    const Case cases[] = {
        {"two tones", SongOf(150, {200, 400}), "{200, 150}, {400, 150},"},
        {"a run, a held tone and rests", SongOf(100, {440, 440, 10, 30000, 20000, 523}),
         "{440, 300}, {0, 200}, {523, 100},"},
        {"silence before the first tone", SongOf(50, {0, 30000, 880}), "{0, 100}, {880, 50},"},
        {"exact Hz, high and low", SongOf(7, {19, 19999, 65535}), "{19, 7}, {19999, 7}, {0, 7},"},
        {"no tones: the silent step a playback plays", SongOf(120, {}), "{0, 120},"},
        {"a delay of 0", SongOf(0, {440, 880}), "{440, 0}, {880, 0},"},
        {"a run past 65535 ms, split", SongOf(40000, {440, 440, 30000}),
         "{440, 65535}, {440, 14465}, {0, 40000},"},
        {"a run of exactly 65535 ms", SongOf(65535, {880}), "{880, 65535},"},
    };
    for (const Case& c : cases) {
        const std::string sketch = ArduinoSketchOf(c.song);
        EXPECT_EQ(Between(sketch, "const uint16_t kNotes", "};"),
                  "const uint16_t kNotes[][2] PROGMEM = {\n    " + std::string(c.notes) + "\n};\n")
            << c.what;
        // The header must hold the same pairs as the sketch. Only the names around them differ,
        // and they come from the file name x.h.
        EXPECT_EQ(Between(CHeaderOf(c.song, "x.h"), "static const", "};"),
                  "static const uint16_t x_notes[X_NOTE_COUNT][2] X_FLASH = {\n    " +
                      std::string(c.notes) + "\n};\n")
            << c.what;
    }
}

// Rests and 19999 Hz alternate, so no two steps join, and at 65535 ms every other pair is as wide
// as a pair can be. Rows broken by a fixed number of notes would show here if they ran over.
TEST(SketchTest, RowsOfNotesStayWithinAHundredColumns) {
    std::vector<std::uint16_t> tones;
    for (int i = 0; i < 556; ++i) tones.push_back(i % 2 ? 19999 : 30000);
    const song::Song song = SongOf(65535, tones);
    // One note a step is what the count at the end relies on.
    ASSERT_EQ(BuzzerNotesOf(song).size(), 556u);
    // Starts at the array's name, so the words before it on that line are not measured. The
    // opening brace of the array is on that line and is counted with the notes.
    const std::string rows = Between(ArduinoSketchOf(song), "kNotes[][2]", "};");
    std::istringstream lines(rows);
    int notes = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 100u) << line;
        for (std::size_t at = line.find('{'); at != std::string::npos;
             at = line.find('{', at + 1)) {
            ++notes;
        }
    }
    EXPECT_EQ(notes, 1 + 556) << "the array's brace and every note";
}

// The sketch is checked as text and is not compiled or run here, so a renamed variable in the
// generated code has to be renamed in these strings too.
TEST(SketchTest, TheSketchPlaysItsNotesOnThePinAtTheTop) {
    const std::string sketch = ArduinoSketchOf(SongOf(100, {440}));
    const std::size_t pin = sketch.find("\nconst int kBuzzerPin = 8;");
    ASSERT_NE(pin, std::string::npos);
    EXPECT_LT(pin, sketch.find("kNotes")) << "the pin before the notes, easy to change";
    EXPECT_NE(sketch.find("const uint16_t kNoteCount = sizeof kNotes / sizeof kNotes[0];"),
              std::string::npos);
    for (const char* call :
         {"tone(kBuzzerPin, hz);", "noTone(kBuzzerPin);", "delay(pgm_read_word(&kNotes[i][1]));"}) {
        EXPECT_NE(sketch.find(call), std::string::npos) << call;
    }
}

// The directory and the last extension go, letters become lower case, and a run of other bytes
// becomes one underscore, dropped at either end. So the two bytes of an accented letter give one
// underscore in p_se. A leading digit gets melody_ before it, and a name with nothing left is
// melody. A dot in a directory, or one that begins the name, starts no extension.
TEST(SketchTest, AHeaderIsNamedByItsFile) {
    struct Case {
        const char* file_name;
        const char* identifier;
    };
    const Case cases[] = {
        {"out/Jarni.h", "jarni"},
        {"my song-2.H", "my_song_2"},
        {"1999.h", "melody_1999"},
        {"-", "melody"},
        {"__x__.h", "x"},
        {"p\xc3\xadse\xc5\x88.h", "p_se"},
        {"dir.v2/tune", "tune"},
        {"a.b.h", "a_b"},
        {".h", "h"},
    };
    for (const Case& c : cases) {
        const std::string header = CHeaderOf(SongOf(100, {440, 880}), c.file_name);
        const std::string name = c.identifier;
        std::string macro = name;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        for (char& ch : macro) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(header.find("\n#ifndef " + macro + "_H\n#define " + macro + "_H\n"),
                  std::string::npos)
            << c.file_name;
        EXPECT_NE(header.find("\n#define " + macro + "_NOTE_COUNT 2\n"), std::string::npos)
            << c.file_name;
        // Defined empty only if the including code has not defined it already, so a build can set
        // its own before the include.
        EXPECT_NE(header.find("\n#ifndef " + macro + "_FLASH\n#define " + macro + "_FLASH\n"),
                  std::string::npos)
            << c.file_name;
        EXPECT_NE(header.find(" " + name + "_notes[" + macro + "_NOTE_COUNT][2] "),
                  std::string::npos)
            << c.file_name;
        EXPECT_TRUE(header.ends_with("\n#endif /* " + macro + "_H */\n")) << c.file_name;
    }
}

// A space is put between * and / and between / and *, so no text can close the comment early or
// open another. A zero byte becomes a space, and byte 10 becomes its glyph instead of a line
// break. The length 10 is given because the literal would otherwise end at its zero byte.
TEST(SketchTest, TheCommentHoldsTheTextsAndNothingEndsIt) {
    song::Song song = SongOf(150, {200, 400, 400});
    song.info = {Text("Skupina \x82"), Text(std::string("Jarni */ \0", 10)),
                 Text("1999"),         Text("-"),
                 Text("a/*b**/c"),     Text("x\ny\\")};
    const std::string texts =
        " *   Artist: Skupina \u00e9\n"
        " *   Song:   Jarni * /  \n"
        " *   Year:   1999\n"
        " *   Type:   a/ *b** /c\n"
        " *   Notes:  x\u25D9y\\\n";
    for (const std::string& made : {ArduinoSketchOf(song), CHeaderOf(song, "jarni.h")}) {
        EXPECT_TRUE(
            made.starts_with("/* A melody from vrandolk: 3 steps of 150 ms, as 2 notes "
                             "of {Hz, ms}, Hz 0 a rest.\n *\n" +
                             texts + " *\n"))
            << made;
        // The match begins at the line break, so 2 more is the star of the closing mark.
        const std::size_t end = made.find("\n */\n") + 2;
        EXPECT_EQ(made.find("*/"), end) << "the comment's own end first";
        // Starts at 2 to pass over the comment's own opening mark.
        EXPECT_EQ(made.substr(2, end - 2).find("/*"), std::string::npos) << "none opened within";
    }
    EXPECT_TRUE(
        ArduinoSketchOf(SongOf(100, {440}))
            .starts_with(
                "/* A melody from vrandolk: 1 step of 100 ms, as 1 note of {Hz, ms}, Hz 0 a rest.\n"
                " *\n * Played"))
        << "no texts, no lines of them";
}

// The limit lies between 30 and 31 Hz, and runs are counted, not steps: 19, 30, 31, 30 gives 3,
// because the 31 parts the two runs of 30. Steps of 18 Hz or less only hold the tone before them,
// so they add nothing, even at the start of a song.
TEST(SketchTest, TonesBelowAnUnosTimerAreCountedByRun) {
    struct Case {
        const char* what;
        song::Song song;
        int below;
    };
    const Case cases[] = {
        {"none", SongOf(100, {31, 440, 30000}), 0},
        {"19 and 30 Hz, each a run of its own", SongOf(100, {19, 30, 31, 30}), 3},
        {"one run of 25 Hz held over steps of 18 Hz or less", SongOf(100, {25, 25, 10, 0}), 1},
        {"18 Hz or less sounds nothing", SongOf(100, {18, 5, 0}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TonesBelowUno(c.song), c.below) << c.what;
}

}  // namespace
}  // namespace exporter
