#include "support/scenario.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/main_loop.h"
#include "backends/headless/png.h"
#include "support/file_faults.h"

namespace test {

std::vector<ScriptedInput> Concat(std::initializer_list<std::vector<ScriptedInput>> parts) {
    std::vector<ScriptedInput> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<ScriptedInput> Recording(const std::string& letters) {
    return Concat({Keys("1"), {Code(kEnter)}, Keys(letters), {Code(kEnter)}});
}

void ExpectDiskErrorEnd(const headless::RunResult& result) {
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 2);
    const auto& lines = headless::Console();
    ASSERT_EQ(lines.size(), 4u) << "the banner, then the message";
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].text, "Chyba I/O pristupu k disku");
    EXPECT_EQ(lines[3].stream, platform::ConsoleStream::Error);
    EXPECT_FALSE(headless::GraphicsOpen());
}

void ScenarioTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& ch : name) {
        if (ch == '/') ch = '_';
    }
    // A folder of this run's own: two runs of the tests at once never share one.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("vrandolk-" + name + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
    dir_ = pattern;
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    headless::Reset();
    ResetFileFaults();
}

void ScenarioTest::TearDown() {
    std::filesystem::current_path(previous_dir_);
    if (HasFailure()) {
        const std::filesystem::path out = VRANDOLK_TEST_OUTPUT_DIR;
        std::filesystem::create_directories(out);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string file = std::string(info->test_suite_name()) + "." + info->name() + ".png";
        for (char& ch : file) {
            if (ch == '/') ch = '_';
        }
        headless::WritePng((out / file).string(), headless::CaptureScreen());
        std::cerr << "screen written to " << (out / file) << ", files left in " << dir_ << "\n";
        return;
    }
    std::filesystem::remove_all(dir_);
}

void ScenarioTest::Fresh() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::filesystem::remove_all(entry.path());
    }
    headless::Reset();
    ResetFileFaults();
}

headless::RunResult ScenarioTest::Run(const std::vector<ScriptedInput>& inputs) {
    headless::Script(inputs);
    return headless::Run([this] { RunProgram(app); });
}

bool ScenarioTest::Exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(Path(name)));
}

std::string ScenarioTest::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScenarioTest::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::vector<std::string> ScenarioTest::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<int> ScenarioTest::SpeakerChanges() {
    std::vector<int> changes;
    for (const SpeakerEvent& event : headless::SpeakerLog()) changes.push_back(event.hz);
    return changes;
}

}  // namespace test
