// MusicXML inputs as they come: parts picked and listed, compressed scores, encodings, and
// the place and the words of every input that is no score the reader reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "export/broken_input.h"
#include "export/musicxml.h"
#include "musicxml_scores.h"
#include "song/pitch.h"

namespace exporter {
namespace {

using namespace scores;

// Reads in binary, so the bytes of an archive arrive unchanged; a file that can't be opened gives
// an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VRANDOLK_MUSICXML_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A failed read gives no keys, so an expectation of some keys fails instead of reaching into a
// missing melody. The tests compare the doubles exactly: A4 must come back as 69, with nothing
// after the point.
std::vector<double> Keys(const Result<Melody>& melody) {
    std::vector<double> keys;
    if (!melody) return keys;
    for (const MelodyNote& note : melody->notes) keys.push_back(song::KeyOf(note.hz));
    return keys;
}

// The CRC-32 of zip, low bit first and one bit at a time, which is fast enough for small scores.
// Empty input gives 0, as the start value is inverted again at the end.
std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        // 0 - (crc & 1) wraps to all ones when the low bit is set and is 0 otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A zip archive of the files, stored as they are.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& files) {
    // Appends the low byte first, as zip wants its numbers: 20 in 2 bytes becomes 14 00.
    const auto le = [](std::string& to, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) to += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    std::string archive;
    std::string directory;
    for (const auto& [name, data] : files) {
        // Taken before the file is appended, so it is where the file's local header begins; the
        // directory entry must point there.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto size = static_cast<std::uint32_t>(data.size());
        // These 26 bytes stand alike in the local header and in the directory entry, so they are
        // built once. After the sizes come the length of the name and that of the extra field,
        // which is 0.
        std::string common;  // version, flags, method (stored), time, date, CRC and sizes
        le(common, 20, 2), le(common, 0, 2), le(common, 0, 2), le(common, 0, 4);
        // The size is written twice, compressed and uncompressed, which are equal for a stored
        // file.
        le(common, Crc32(data), 4), le(common, size, 4), le(common, size, 4);
        le(common, static_cast<std::uint32_t>(name.size()), 2), le(common, 0, 2);
        archive += "PK\x03\x04" + common + name + data;
        directory += "PK\x01\x02";
        le(directory, 20, 2);
        directory += common;
        // Comment length, disk number, and internal and external attributes, all zero; the
        // header's offset must follow them.
        le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 4);
        le(directory, offset, 4);
        directory += name;
    }
    // The end record: disk numbers, the count of files on this disk and in total, then the
    // directory's size and offset. The offset is the archive's size because the directory is
    // joined on right behind the files.
    std::string end = "PK\x05\x06";
    le(end, 0, 4), le(end, static_cast<std::uint32_t>(files.size()), 2);
    le(end, static_cast<std::uint32_t>(files.size()), 2);
    le(end, static_cast<std::uint32_t>(directory.size()), 4);
    le(end, static_cast<std::uint32_t>(archive.size()), 4), le(end, 0, 2);
    return archive + directory + end;
}

std::string Container(const std::string& root_files) {
    return "<?xml version=\"1.0\"?><container><rootfiles>" + root_files +
           "</rootfiles></container>";
}

// The first part has three note elements but lists 2 notes, since the tied C5s are one. The
// unpitched note of the drums counts as none.
TEST(MusicXmlInputTest, PartsArePickedByNumberOrNameAndListed) {
    const std::string score =
        Partwise({{Divisions(1) + Note("C5", 1, "<tie type=\"start\"/>") +
                   Note("C5", 1, "<tie type=\"stop\"/>") + Note("E5", 2)},
                  {Divisions(1) + Note("C3", 4)},
                  {Divisions(1) + "<note><unpitched/><duration>4</duration></note>"}},
                 "", {"Violin I", "Violoncello", "Drums"});
    // The number counts parts from 1, while the note's part below counts from 0, so "2" gives 1.
    // The name is found despite its blanks and its small v.
    for (const std::string wanted : {"2", " violoncello "}) {
        ImportOptions options;
        options.part = wanted;
        const Result<Melody> melody = ReadMusicXml(score, options);
        EXPECT_EQ(Keys(melody), std::vector<double>{48}) << wanted;
        ASSERT_TRUE(melody);
        EXPECT_EQ(melody->notes[0].part, 1u);
        // Picking one part still gives the names of all three.
        EXPECT_EQ(melody->part_names,
                  (std::vector<std::string>{"Violin I", "Violoncello", "Drums"}));
    }
    ImportOptions none;
    none.part = "Viola";
    EXPECT_EQ(ReadMusicXml(score, none).failure().message,
              "--part Viola: no part has that name; there are 3 parts");
    const Result<std::vector<std::string>> list = ListMusicXml(score);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"1: Violin I (2 notes, C5 to E5)",
                                               "2: Violoncello (1 note, C3 to C3)",
                                               "3: Drums (no notes)"}));
    // The part list is empty, so the part's id has to serve as its name.
    const std::string unnamed = "<score-partwise><part-list/><part id=\"Solo\"><measure>" +
                                Divisions(1) + Note("A4", 1) + "</measure></part></score-partwise>";
    EXPECT_EQ(*ListMusicXml(unnamed), std::vector<std::string>{"1: Solo (1 note, A4 to A4)"});
}

TEST(MusicXmlInputTest, CompressedScoresAreTheFileTheirContainerNames) {
    const Result<Melody> fixture = ReadMusicXml(Fixture("compressed.mxl"), {});
    EXPECT_EQ(Keys(fixture), (std::vector<double>{79, 76, 79, 76, 72, 74, 76}));
    EXPECT_EQ(fixture ? fixture->title : "", "Compressed");

    const std::string score = Partwise({Divisions(1) + Note("A4", 1)});
    // The score lies in a folder and is zipped behind the PDF, so taking the first file after the
    // container would give the wrong one.
    const std::string first =
        "<rootfile full-path=\"in/score.xml\" media-type=\"application/"
        "vnd.recordare.musicxml+xml\"/><rootfile full-path=\"score.pdf\"/>";
    EXPECT_EQ(Keys(ReadMusicXml(Zip({{"META-INF/container.xml", Container(first)},
                                     {"score.pdf", "%PDF"},
                                     {"in/score.xml", score}}),
                                {})),
              std::vector<double>{69});

    struct Case {
        std::string archive;
        std::string message;
    };
    const std::string named = Container("<rootfile full-path=\"score.xml\"/>");
    // The first case has the signature of a zip and nothing usable behind it, so it gets as far as
    // libzip. The others are sound archives that fail one step later each: no container, no file
    // named in it, the named file absent, and that file broken.
    const Case cases[] = {
        {"PK\x03\x04 and no more", "not a zip archive libzip reads: Not a zip archive"},
        {Zip({{"score.xml", score}}), "the archive has no META-INF/container.xml"},
        {Zip({{"META-INF/container.xml", Container("")}}),
         "META-INF/container.xml in the archive names no score"},
        {Zip({{"META-INF/container.xml", named}}), "the archive has no score.xml"},
        {Zip({{"META-INF/container.xml", named}, {"score.xml", "<score-partwise>\n<part>"}}),
         "score.xml, line 2, column 6: expected well-formed XML (start-end tags mismatch)"},
    };
    for (const Case& c : cases) {
        const Result<Melody> melody = ReadMusicXml(c.archive, {});
        ASSERT_FALSE(melody) << c.message;
        // A position inside the score goes into the message instead, behind the name of the file
        // in the archive.
        EXPECT_EQ(melody.failure().place, "") << "the archive's bytes are not the score's";
        EXPECT_EQ(melody.failure().message, c.message);
    }
}

// The text in UTF-16, little-endian or big, with a byte order mark or without.
std::string Utf16(const std::u16string& text, bool little, bool marked) {
    std::string bytes;
    const auto put = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // The braces make a string of two characters; parentheses would mean a count and a
        // character.
        bytes += little ? std::string{low, high} : std::string{high, low};
    };
    // The mark passes through the same byte order as the text: FF FE for little, FE FF for big.
    if (marked) put(0xFEFF);
    // The clef in the title is two units, D834 DD1E, and each is put in order by itself: 34 D8 1E
    // DD when little.
    for (const char16_t unit : text) put(unit);
    return bytes;
}

TEST(MusicXmlInputTest, ScoresInUtf16AreReadAndBreakInTheirCharacters) {
    const std::u16string score =
        u"<score-partwise><work><work-title>Já 𝄞</work-title></work><part-list/><part "
        u"id=\"P1\"><measure><attributes><divisions>1</divisions></attributes><note><pitch>"
        u"<step>G</step><octave>4</octave></pitch><duration>1</duration></note></measure></part>"
        u"</score-partwise>";
    // Without a mark there are only the bytes to tell the order by: the opening < is 3C 00 when
    // little and 00 3C when big.
    for (const bool little : {true, false}) {
        for (const bool marked : {true, false}) {
            const Result<Melody> melody = ReadMusicXml(Utf16(score, little, marked), {});
            EXPECT_EQ(Keys(melody), std::vector<double>{67}) << little << marked;
            EXPECT_EQ(melody ? melody->title : "", "Já 𝄞");
        }
    }
    const Result<Melody> broken =
        ReadMusicXml(Utf16(u"<score-partwise>\nŽluťoučký <", true, true), {});
    // Ten characters stand before the <. Counted in bytes it would be the 21st in UTF-16, or the
    // 15th in UTF-8, where four of the letters take two bytes.
    EXPECT_EQ(broken.failure().place, "line 2, column 11") << "the 11th character, not byte";
}

TEST(MusicXmlInputTest, BrokenScoresSayWhereAndWhat) {
    struct Case {
        std::string input;
        std::string place;
        std::string message;
    };
    const std::string start = "<score-partwise><part-list/><part id=\"P1\"><measure>\n";
    const std::string end = "</measure></part></score-partwise>";
    const Case cases[] = {
        {"MThd", "line 1, column 5", "expected well-formed XML (no document element found)"},
        {"<score-partwise>\n  <part>\n", "line 2, column 9",
         "expected well-formed XML (start-end tags mismatch)"},
        {"<?xml version=\"1.0\"?>\n<score-timewise/>", "line 2, column 1",
         "expected <score-partwise> (a score-timewise is not read; notation programs export "
         "scores partwise)"},
        {"<opus/>", "line 1, column 1", "expected <score-partwise>"},
        {"<!DOCTYPE score-partwise [\n<!ENTITY x SYSTEM \"" VRANDOLK_MUSICXML_DIR
         "/ties.musicxml\">\n]>\n<score-partwise>&x;</score-partwise>",
         "line 1, column 1", "expected a DOCTYPE without entities, which a score does not need"},
        {"<score-partwise><part-list/></score-partwise>", "line 1, column 1", "expected a <part>"},
        {start + Note("C5", 1) + end, "line 2, column 54",
         "expected <divisions> before the first <duration>"},
        {start + Divisions(1) + "<note><rest/></note>" + end, "line 2, column 50",
         "expected a <duration>"},
        {start + Divisions(1) + "<note><rest/><duration>-1</duration></note>" + end,
         "line 2, column 63", "expected a duration of 0 or more, at most a million quarters"},
        {start + Divisions(0) + end, "line 2, column 13", "expected divisions of more than 0"},
        {start + Divisions(1) + Note("H5", 1) + end, "line 2, column 56", "expected a step A to G"},
        {start + Divisions(1) + Note("C", 1) + end, "line 2, column 56",
         "expected an octave of 0 to 9"},
        {start + Divisions(1) + Tempo("0") + end, "line 2, column 116",
         "expected a tempo of 1 to 100000 quarters a minute"},
    };
    for (const Case& c : cases) {
        const Result<Melody> melody = ReadMusicXml(c.input, {});
        ASSERT_FALSE(melody) << c.input;
        EXPECT_EQ(melody.failure().place, c.place) << c.input;
        EXPECT_EQ(melody.failure().message, c.message) << c.input;
        // Listing must therefore check durations, pitches and tempos too, not just the names of
        // the parts.
        EXPECT_EQ(ListMusicXml(c.input).failure().message, c.message) << "the list breaks alike";
    }
}

TEST(MusicXmlInputTest, ADoctypeNamesItsDtdWhichIsNotFetched) {
    const std::string score = Partwise({Divisions(1) + Note("C5", 1)},
                                       "<work><work-title>&amp; &unknown;</work-title></work>");
    const std::string declared =
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n";
    // The DOCTYPE goes in behind the score's first line, and a UTF-8 byte order mark in front of
    // everything. Unlike the refused DOCTYPE above, this one declares no entities of its own, so
    // it is accepted.
    const Result<Melody> melody =
        ReadMusicXml("\xEF\xBB\xBF" + score.substr(0, score.find('\n') + 1) + declared +
                         score.substr(score.find('\n') + 1),
                     {});
    ASSERT_TRUE(melody) << WhereAndWhy(melody.failure());
    EXPECT_EQ(melody->title, "& &unknown;") << "an entity no one declared stays as it is";
}

}  // namespace
}  // namespace exporter
