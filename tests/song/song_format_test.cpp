// The song file's writers, its two readers (the load and playback) and ParseNumber.
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "song/song_format.h"
#include "support/file_faults.h"
#include "support/scenario.h"

namespace test {
namespace {

const std::string kHeader = "Skupina A\r\nJarni\r\n1999\r\n-\r\nPisen\r\n-\r\n150\r\n";
const std::string kWorkedExample = kHeader + "200\r\n400\r\n0\r\n1000\r\n";
const std::vector<std::string> kWorkedFields = {"Skupina A", "Jarni", "1999", "-", "Pisen", "-"};

class SongFormatTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        Clean();
    }
    void TearDown() override {
        CloseIfOpen();
        ScenarioTest::TearDown();
    }

    // A new state whose fields and delay show what a load leaves alone.
    static void Clean() {
        CloseIfOpen();
        app = AppState{};
        for (int n = 2; n <= kInfoFieldCount; ++n) InfoField(n) = Text("old");
        app.PlaybackDelay = 333;
    }
    static void CloseIfOpen() {
        if (app.SongFile.state == FileState::OpenForReading) CloseFile(app.SongFile);
    }

    void Open(const std::string& bytes) {
        WriteFile("song.raw", bytes);
        BindFile(app.SongFile, Text("song.raw"));
        ASSERT_TRUE(OpenForReading(app.SongFile));
    }
    // The load's loop, without the graph's limit; gives the tones.
    std::vector<int> Load(const std::string& bytes) {
        Open(bytes);
        std::vector<int> tones;
        for (int line = 1; !AtSongEnd(app.SongFile); ++line) {
            ReadSongLine(app.SongFile);
            if (ApplySongLine(line, app.LineBuffer)) tones.push_back(app.CurrentFrequency);
        }
        return tones;
    }
    // Playback's loop: one tone per step until the end shows after a step.
    std::vector<int> Play(const std::string& bytes) {
        Open(bytes);
        SkipSongHeader(app.SongFile);
        std::vector<int> tones;
        do {
            tones.push_back(ReadTone(app.SongFile));
        } while (!AtSongEnd(app.SongFile));
        return tones;
    }
    // Every line ReadSongLine gives until the end.
    std::vector<std::string> Lines(const std::string& bytes) {
        Open(bytes);
        std::vector<std::string> lines;
        while (!AtSongEnd(app.SongFile)) {
            ReadSongLine(app.SongFile);
            lines.emplace_back(app.LineBuffer.view());
        }
        return lines;
    }

    static std::vector<std::string> Fields() {
        std::vector<std::string> fields;
        for (int n = 2; n <= kInfoFieldCount; ++n) fields.emplace_back(InfoField(n).view());
        return fields;
    }
};

TEST_F(SongFormatTest, TheWorkedExampleIsWrittenByteForByteAndReadsBack) {
    const std::array<const char*, 6> texts = {"Skupina A", "Jarni", "1999", "", "Pisen", "   "};
    for (int n = 2; n <= kInfoFieldCount; ++n) InfoField(n) = Text(texts[n - 2]);
    app.PlaybackDelay = 150;
    BindFile(app.WorkingFile, Text("vrandolk.tmp"));
    ASSERT_TRUE(CreateFile(app.WorkingFile));
    WriteSongHeader(app.WorkingFile);
    for (const std::uint16_t hz : {200, 400, 0, 1000}) WriteToneLine(app.WorkingFile, hz);
    CloseFile(app.WorkingFile);
    const std::string bytes = ReadFile("vrandolk.tmp");
    EXPECT_EQ(bytes.size(), 61u);
    EXPECT_EQ(bytes, kWorkedExample);

    Clean();
    EXPECT_EQ(Load(bytes), (std::vector<int>{200, 400, 0, 1000}));
    EXPECT_EQ(Fields(), kWorkedFields);
    EXPECT_EQ(app.PlaybackDelay, 150);
    EXPECT_EQ(Play(bytes), (std::vector<int>{200, 400, 0, 1000}));
}

TEST_F(SongFormatTest, HeaderKeepsTextsVerbatimAndWritesBlankOnesAsADash) {
    const std::string longest(255, 'w');
    const std::array<std::string, 6> texts = {" a b ", "-", "", "  ", longest, "\t"};
    for (int n = 2; n <= kInfoFieldCount; ++n) InfoField(n) = Text(texts[n - 2]);
    app.PlaybackDelay = 65535;
    BindFile(app.WorkingFile, Text("vrandolk.tmp"));
    ASSERT_TRUE(CreateFile(app.WorkingFile));
    WriteSongHeader(app.WorkingFile);
    WriteToneLine(app.WorkingFile, 0);
    CloseFile(app.WorkingFile);
    EXPECT_EQ(ReadFile("vrandolk.tmp"),
              " a b \r\n-\r\n-\r\n-\r\n" + longest + "\r\n\t\r\n65535\r\n0\r\n");
}

TEST_F(SongFormatTest, ParseNumber) {
    struct Case {
        const char* text;
        std::uint16_t result;
    };
    const Case cases[] = {
        {"", 0},
        {"42", 42},
        {"  42", 42},
        {"42 ", 0},
        {"+7", 7},
        {"-", 0},
        {"$1B8", 440},
        {"$", 0},
        {"12a", 0},
        {"-1", 65535},
        {"70000", 4464},
        {"65536", 0},
        {"2147483647", 65535},
        {"2147483648", 0},
        {"-2147483648", 0},
        {"$FFFFFFFF", 65535},
        // Beyond the ends of the ranges, and what else a hand-made file may hold.
        {"-2147483649", 0},
        {"+2147483648", 0},
        {"99999999999999999999", 0},
        {"$100000000", 0},
        {"$0000000001b8", 440},
        {"000440", 440},
        {"$1b8", 440},
        {"-$1", 65535},
        {"-$FFFFFFFF", 1},
        {"$FFFF01B8", 440},
        {"-70000", 61072},
        {"   ", 0},
        {"\t42", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"$-5", 0},
        {"-$", 0},
        {"$G", 0},
        {"1 2", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumber(Text(c.text)), c.result) << "\"" << c.text << "\"";
    }
}

// For files this program writes the two readers agree; these lines come from elsewhere.
TEST_F(SongFormatTest, LoadAndPlaybackReadHandMadeToneLinesDifferently) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<int> load;
        std::vector<int> playback;
    };
    const Case cases[] = {
        {"a blank, then 440", " 440", {440, 880}, {440, 880}},
        {"440, then a blank", "440 ", {0, 880}, {440, 880}},
        {"a tab, then 440", "\t440", {0, 880}, {440, 880}},
        {"440 and other words", "440 Hz la", {0, 880}, {440, 880}},
        {"440 followed by letters", "440Hz", {0, 880}, {0, 880}},
        {"an empty line", "", {0, 880}, {880}},
        {"letters only", "la", {0, 880}, {0, 880}},
        {"a signed hex number", "-$1", {65535, 880}, {65535, 880}},
        // Playback takes the first 32 characters of the word and skips the rest of the line.
        {"a word of 35 characters", std::string(29, '0') + "440123", {46907, 880}, {440, 880}},
        {"a word of 33 characters", std::string(33, '7'), {0, 880}, {0, 880}},
    };
    for (const Case& c : cases) {
        const std::string bytes = kHeader + c.line + "\r\n880\r\n";
        EXPECT_EQ(Load(bytes), c.load) << c.what;
        EXPECT_EQ(Play(bytes), c.playback) << c.what;
    }
}

TEST_F(SongFormatTest, AShortFileAppliesTheLinesItHas) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> fields;
        int delay;
    };
    const std::vector<std::string> old(6, "old");
    const Case cases[] = {
        {"an empty file", "", old, 333},
        {"one line", "Skupina A\r\n", {"Skupina A", "old", "old", "old", "old", "old"}, 333},
        {"a last line without its end",
         "Skupina A\r\nJarni",
         {"Skupina A", "Jarni", "old", "old", "old", "old"},
         333},
        {"six lines", kHeader.substr(0, kHeader.size() - 5), kWorkedFields, 333},
        {"the header alone", kHeader, kWorkedFields, 150},
    };
    for (const Case& c : cases) {
        Clean();
        EXPECT_EQ(Load(c.bytes), std::vector<int>{}) << c.what;
        EXPECT_EQ(Fields(), c.fields) << c.what;
        EXPECT_EQ(app.PlaybackDelay, c.delay) << c.what;
        EXPECT_EQ(Play(c.bytes), std::vector<int>{0}) << c.what << ": one step of 0";
    }
}

TEST_F(SongFormatTest, ALineEndsAtCarriageReturn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"LF alone is a character", "a\nb\n", {"a\nb\n"}},
        {"an empty line between", "a\r\r\nb", {"a", "", "b"}},
        {"LF CR", "a\n\rb", {"a\n", "b"}},
        {"CR LF LF", "a\r\n\nb", {"a", "\nb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
}

TEST_F(SongFormatTest, ALongLineIsCutTo255Characters) {
    for (const std::size_t length : {254u, 255u, 256u, 300u}) {
        const std::string line(length, 'x');
        EXPECT_EQ(Lines(line + "\r\nJarni\r\n"),
                  (std::vector<std::string>{line.substr(0, 255), "Jarni"}))
            << length;
    }
    const std::string bytes = std::string(300, 'x') + "\r\n" + kHeader.substr(11) + "200\r\n";
    EXPECT_EQ(Play(bytes), std::vector<int>{200});
}

TEST_F(SongFormatTest, LineFeedEndsAreOneLine) {
    const std::string bytes = "Skupina A\nJarni\n1999\n-\nPisen\n-\n150\n200\n400\n";
    EXPECT_EQ(Load(bytes), std::vector<int>{});
    EXPECT_EQ(Fields(), (std::vector<std::string>{bytes, "old", "old", "old", "old", "old"}));
    EXPECT_EQ(app.PlaybackDelay, 333);
    EXPECT_EQ(Play(bytes), std::vector<int>{0});

    const std::string longer = std::string(200, 'a') + "\n" + std::string(200, 'b') + "\n";
    Load(longer);
    EXPECT_EQ(InfoField(2).view(), longer.substr(0, 255));
    EXPECT_EQ(InfoField(3).view(), "old");
}

TEST_F(SongFormatTest, Character26EndsTheFileForEveryReader) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"inside a line", "Skupina A\r\nJar\x1ani\r\n1999\r\n", {"Skupina A", "Jar"}},
        {"at a line's start", "Skupina A\r\n\x1aJarni\r\n", {"Skupina A"}},
        {"after a CR", "Skupina A\r\x1a\nJarni\r\n", {"Skupina A"}},
        {"in the cut part of a long line",
         std::string(280, 'x') + "\x1a" + "\r\nJarni\r\n",
         {std::string(255, 'x')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
        ReadSongLine(app.SongFile);
        EXPECT_EQ(app.LineBuffer.view(), "") << c.what << ": reading at the end";
        EXPECT_EQ(PeekByte(app.SongFile), 26) << c.what << ": never consumed";
    }
    const std::string song = kHeader + "200\r\n40\x1a" + "0\r\n1000\r\n";
    EXPECT_EQ(Load(song), (std::vector<int>{200, 40}));
    EXPECT_EQ(Play(song), (std::vector<int>{200, 40}));
    EXPECT_EQ(Play(kHeader + " \t\r\n\x1a" + "200\r\n"), std::vector<int>{0});
}

TEST_F(SongFormatTest, BlankLinesAfterTheLastTone) {
    const std::string bytes = kHeader + "200\r\n\r\n\r\n \r\n";
    EXPECT_EQ(Load(bytes), (std::vector<int>{200, 0, 0, 0}));
    EXPECT_EQ(Play(bytes), (std::vector<int>{200, 0}));
}

TEST_F(SongFormatTest, LinesReadTheSameWhereTheyCrossTheEdgeOfARead) {
    constexpr std::size_t kBlock = sizeof(TextFileHandle::buffer);
    for (std::size_t shift = 0; shift < 5; ++shift) {
        const std::string at = " with the line end at " + std::to_string(shift);
        // A CR, or a CR LF, or a 26 that ends a block or begins the next.
        const std::string filler(kBlock - 3 + shift, 'x');
        EXPECT_EQ(Lines(filler + "\r\n440\r\n  12 x\r\n\x1a" + "9\r\n"),
                  (std::vector<std::string>{filler.substr(0, 255), "440", "  12 x"}))
            << at;
        EXPECT_EQ(Lines(filler + "\x1a" + "9\r\n"), std::vector<std::string>{filler.substr(0, 255)})
            << at;
        // A line cut at 255 characters whose first part ends one block.
        const std::string before(kBlock - 100 - shift - 2, 'p');
        EXPECT_EQ(Lines(before + "\r\n" + std::string(300, 'y') + "\r\n7\r\n"),
                  (std::vector<std::string>{before.substr(0, 255), std::string(255, 'y'), "7"}))
            << at;
        // Blanks before a tone, across the edge.
        const std::string blanks(kBlock - kHeader.size() - 2 + shift, ' ');
        EXPECT_EQ(Play(kHeader + blanks + "440 rest\r\n"), std::vector<int>{440}) << at;
    }
}

TEST_F(SongFormatTest, AFailedWriteEndsTheProgramWithError101) {
    using Writer = void (*)();
    const Writer writers[] = {
        [] { WriteSongHeader(app.WorkingFile); },
        [] { WriteToneLine(app.WorkingFile, 440); },
        [] { WriteSongLine(app.WorkingFile, Text("Jarni")); },
    };
    for (const Writer writer : writers) {
        headless::Reset();
        BindFile(app.WorkingFile, Text("vrandolk.tmp"));
        ASSERT_TRUE(CreateFile(app.WorkingFile));
        FailFileCalls("write", "vrandolk.tmp", ENOSPC);
        const auto result = headless::Run(writer);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 101);
        ResetFileFaults();
        CloseFile(app.WorkingFile);
    }
}

}  // namespace
}  // namespace test
