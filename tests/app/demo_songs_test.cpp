// The songs that come with the program: each loads with F3 and plays to the end of its tones,
// and its texts are what the README's table of them says.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "cli/demo_songs.h"
#include "song/song_format.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

constexpr std::uint64_t kSpaceAtMs = 5000;

// The README's rows of the songs: | `NAME.raw` | tune | artist | song | year | rights | type |
// notes |, their six texts from the third cell on.
std::map<std::string, std::vector<std::string>> ReadmeSongs() {
    std::ifstream readme(std::string(VRANDOLK_TEST_DATA_DIR) + "/../README.md");
    std::map<std::string, std::vector<std::string>> songs;
    std::string line;
    while (std::getline(readme, line)) {
        if (line.rfind("| `", 0) != 0 || line.find(".raw` |") == std::string::npos) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (cells.size() < 8) continue;
        const std::string name = cells[0].substr(1, cells[0].size() - 2);
        songs[name] = {cells.begin() + 2, cells.begin() + 8};
    }
    return songs;
}

using DemoSongsTest = ScenarioTest;

TEST_F(DemoSongsTest, EachLoadsAndPlaysToItsEndAndIsAsTheReadmeSays) {
    const auto readme = ReadmeSongs();
    ASSERT_GE(song::DemoSongs().size(), 6u);
    EXPECT_EQ(readme.size(), song::DemoSongs().size());
    for (const song::DemoSong& demo : song::DemoSongs()) {
        const std::string file_name(demo.file_name);
        SCOPED_TRACE(file_name);
        const std::string stem = file_name.substr(0, file_name.size() - 4);
        ASSERT_LE(stem.size(), 8u) << "the file name field takes 8 characters";
        const song::Song shipped = song::DecodeSong(demo.bytes);
        ASSERT_FALSE(shipped.tones.empty());
        Fresh();
        WriteFile(file_name, std::string(demo.bytes));
        // F1, the name (the editor ends by itself at its eighth character), F3, then Space.
        std::vector<ScriptedInput> keys = {Extended(59)};
        for (const char c : stem) keys.push_back(Key(c));
        if (stem.size() < 8) keys.push_back(Code(kEnter));
        keys.push_back(Extended(61));
        keys.push_back(Code(platform::kSpace).At(kSpaceAtMs));
        Run(keys);
        const auto found = readme.find(file_name);
        ASSERT_NE(found, readme.end()) << "the README has no row of it";
        for (int n = 2; n <= 7; ++n) {
            EXPECT_EQ(InfoField(n).view(), found->second[n - 2]) << "field " << n;
        }
        EXPECT_EQ(app.PlaybackDelay, shipped.delay_ms);
        const auto& log = headless::SpeakerLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().at_ms, kSpaceAtMs);
        EXPECT_EQ(log.front().hz, shipped.tones.front());
        EXPECT_EQ(log.back().kind, SpeakerEvent::Kind::Stop);
        EXPECT_EQ(log.back().at_ms, kSpaceAtMs + shipped.tones.size() * shipped.delay_ms)
            << "the playback ends where its tones end";
        EXPECT_FALSE(app.Playing);
    }
}

}  // namespace
}  // namespace test
