// The table of formats: its names and extensions found by the lookups, each in one row only,
// and the README's tables of export and import naming exactly its formats.
#include "export/formats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace exporter {
namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper;
}

TEST(FormatsTest, EveryNameAndExtensionFindsItsFormatInAnyCase) {
    std::set<std::string> seen;
    for (const Format& format : Formats()) {
        ASSERT_FALSE(format.extensions.empty()) << format.name;
        EXPECT_EQ(format.extensions.front(), format.name);
        EXPECT_TRUE(Goes(format, Way::In) || Goes(format, Way::Out)) << format.name;
        for (const std::string_view extension : format.extensions) {
            // A second row of one extension would never be found.
            EXPECT_TRUE(seen.insert(Upper(extension)).second) << extension;
            for (const Way way : {Way::In, Way::Out}) {
                const Format* found = Goes(format, way) ? &format : nullptr;
                EXPECT_EQ(FormatNamed(extension, way), found) << extension;
                EXPECT_EQ(FormatNamed(Upper(extension), way), found) << extension;
                EXPECT_EQ(FormatOfName("a song." + std::string(extension), way), found);
                EXPECT_EQ(FormatOfName("SONG." + Upper(extension), way), found) << extension;
                // A name that is only an extension, or one that only ends in its letters.
                EXPECT_EQ(FormatOfName("." + std::string(extension), way), nullptr) << extension;
                EXPECT_EQ(FormatOfName("song" + std::string(extension), way), nullptr);
            }
        }
    }
}

// The lines of README.md from the heading `heading` to the next heading of its level.
std::vector<std::string> Section(const std::string& heading) {
    std::ifstream readme(VRANDOLK_README);
    std::vector<std::string> lines;
    bool within = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) within = line == heading;
        if (within) lines.push_back(line);
    }
    EXPECT_FALSE(lines.empty()) << "no " << heading << " in " << VRANDOLK_README;
    return lines;
}

// What `text` puts between backquotes, of what `pattern` matches.
std::set<std::string> Quoted(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex quoted("`(" + pattern + ")`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

TEST(FormatsTest, TheReadmeNamesEveryFormatAndNoOther) {
    std::set<std::string> out;
    std::set<std::string> in;
    for (const Format& format : Formats()) {
        if (Goes(format, Way::Out)) out.insert(std::string(format.name));
        if (!Goes(format, Way::In)) continue;
        for (const std::string_view extension : format.extensions) {
            in.insert("." + std::string(extension));
        }
    }
    // The first cells of the export's table of formats.
    std::string cells;
    for (const std::string& line : Section("## Export")) {
        if (line.starts_with("| `")) cells += line.substr(0, line.find('|', 1)) + "\n";
    }
    EXPECT_EQ(Quoted(cells, "[a-z0-9]+"), out);
    // The import's first paragraph after its examples.
    std::string paragraph;
    for (const std::string& line : Section("## Import")) {
        if (line.starts_with("    ") || line.starts_with("##")) continue;
        if (line.empty()) {
            if (paragraph.empty()) continue;
            break;
        }
        paragraph += line + "\n";
    }
    EXPECT_EQ(Quoted(paragraph, "\\.[a-z0-9]+"), in);
}

}  // namespace
}  // namespace exporter
