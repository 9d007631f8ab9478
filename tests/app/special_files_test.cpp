// Only a regular file is a file: a FIFO, a device, a socket or a directory at one of the
// program's names fails its open at once, as a missing file does, and a long file is read in
// large blocks. Each case would have hung or spun before; CTest's time limit catches a hang.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "app/app_state.h"
#include "platform/graphics.h"
#include "support/file_faults.h"
#include "support/scenario.h"
#include "support/screen_probes.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

namespace fs = std::filesystem;
const ScriptedInput kF2 = Extended(60);
const ScriptedInput kF3 = Extended(61);

enum class Special { Fifo, Device, Socket, Directory };
constexpr Special kSpecials[] = {Special::Fifo, Special::Device, Special::Socket,
                                 Special::Directory};

const char* NameOf(Special special) {
    switch (special) {
        case Special::Fifo:
            return "a FIFO";
        case Special::Device:
            return "a link to /dev/full";
        case Special::Socket:
            return "a socket";
        case Special::Directory:
            return "a directory";
    }
    return "";
}

void Make(Special special, const fs::path& path) {
    switch (special) {
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Special::Device:
            ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
            break;
        case Special::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = path.string();
            ASSERT_LT(name.size(), sizeof address.sun_path);
            std::copy(name.begin(), name.end(), address.sun_path);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
        case Special::Directory:
            ASSERT_TRUE(fs::create_directory(path));
            break;
    }
}

bool StillThere(Special special, const fs::path& path) {
    const auto status = fs::symlink_status(path);
    switch (special) {
        case Special::Fifo:
            return fs::is_fifo(status);
        case Special::Device:
            return fs::is_symlink(status);
        case Special::Socket:
            return fs::is_socket(status);
        case Special::Directory:
            return fs::is_directory(status);
    }
    return false;
}

using SpecialFilesTest = ScenarioTest;

TEST_F(SpecialFilesTest, AsTheWorkingFile) {
    for (const Special special : kSpecials) {
        const std::string what = NameOf(special);
        // Space: the playback waits as for a missing file, and a second Space stops it.
        Fresh();
        Make(special, Path("vrandolk.tmp"));
        Run({Code(kSpace)});
        EXPECT_TRUE(app.Playing) << what;
        EXPECT_EQ(PlayIndicatorColour(), LightGreen) << what;
        EXPECT_TRUE(headless::SpeakerLog().empty()) << what;
        // F2: there is no working file to save.
        Fresh();
        Make(special, Path("vrandolk.tmp"));
        ExpectDiskErrorEnd(Run({kF2}));
        EXPECT_EQ(FileNames(), std::vector<std::string>{"vrandolk.tmp"}) << what;
        // Esc after the handle was bound: there is nothing to delete.
        Fresh();
        Make(special, Path("vrandolk.tmp"));
        const auto result = Run({Code(kSpace), Code(kSpace), Code(kEsc)});
        EXPECT_EQ(result.exit_code, 0) << what;
        EXPECT_TRUE(StillThere(special, Path("vrandolk.tmp"))) << what;
    }
    // Enter: a recording cannot create a working file where a directory stands.
    Fresh();
    Make(Special::Directory, Path("vrandolk.tmp"));
    ExpectDiskErrorEnd(Run({Code(kEnter)}));
    EXPECT_TRUE(StillThere(Special::Directory, Path("vrandolk.tmp")));
}

// The working file is the program's own: a recording and a load replace whatever else has its
// name by a regular file of their own, and write nothing through it.
TEST_F(SpecialFilesTest, ARecordingOrALoadMakesTheWorkingFileItsOwn) {
    enum class There { LinkToFile, DanglingLink, HardLink, Fifo, Socket, LinkToDevice };
    const std::pair<There, const char*> cases[] = {{There::LinkToFile, "a link to a file"},
                                                   {There::DanglingLink, "a dangling link"},
                                                   {There::HardLink, "a second name of a file"},
                                                   {There::Fifo, "a FIFO"},
                                                   {There::Socket, "a socket"},
                                                   {There::LinkToDevice, "a link to /dev/full"}};
    const std::string kept = "a file of someone's\r\n";
    const std::string song = SongOfTones({100, 200});
    for (const bool load : {false, true}) {
        for (const auto& [there, what] : cases) {
            Fresh();
            fs::create_directory(Path("other"));
            WriteFile("other/kept.raw", kept);
            const fs::path working = Path("vrandolk.tmp");
            switch (there) {
                case There::LinkToFile:
                    fs::create_symlink("other/kept.raw", working);
                    break;
                case There::DanglingLink:
                    fs::create_symlink("other/new.raw", working);
                    break;
                case There::HardLink:
                    fs::create_hard_link(Path("other/kept.raw"), working);
                    break;
                case There::Fifo:
                    Make(Special::Fifo, working);
                    break;
                case There::Socket:
                    Make(Special::Socket, working);
                    break;
                case There::LinkToDevice:
                    Make(Special::Device, working);
                    break;
            }
            if (load) WriteFile("output.raw", song);
            const auto result = Run(load ? std::vector<ScriptedInput>{kF3} : Recording("bc"));
            const std::string how = std::string(load ? "load, " : "recording, ") + what;
            EXPECT_FALSE(result.ended) << how;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(working))) << how;
            EXPECT_EQ(ReadFile("vrandolk.tmp"), song) << how;
            EXPECT_EQ(ReadFile("other/kept.raw"), kept) << how;
            EXPECT_FALSE(fs::exists(fs::symlink_status(Path("other/new.raw")))) << how;
        }
    }
}

TEST_F(SpecialFilesTest, AsTheSongFile) {
    for (const Special special : kSpecials) {
        const std::string what = NameOf(special);
        // F3: nothing is loaded, and the recording stays.
        Fresh();
        Make(special, Path("output.raw"));
        Run(Concat({Recording("bc"), {kF3}}));
        EXPECT_EQ(ReadFile("vrandolk.tmp"), SongOfTones({100, 200})) << what;
        EXPECT_EQ(app.PlaybackDelay, 100) << what;
        // F2: the song cannot be written; no copy is left.
        Fresh();
        Make(special, Path("output.raw"));
        ExpectDiskErrorEnd(Run(Concat({Recording("bc"), {kF2}})));
        EXPECT_TRUE(StillThere(special, Path("output.raw"))) << what;
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "vrandolk.tmp"})) << what;
    }
}

TEST_F(SpecialFilesTest, AtTheNameOfAnEarlierCopy) {
    for (const Special special : kSpecials) {
        Fresh();
        Make(special, Path("output.raw.tmp"));
        Run(Concat({Recording("bc"), {kF2}}));
        EXPECT_EQ(ReadFile("output.raw"), SongOfTones({100, 200})) << NameOf(special);
        EXPECT_TRUE(StillThere(special, Path("output.raw.tmp"))) << NameOf(special);
    }
}

// A file of 64 MiB of NUL bytes without a line end: one line for every reader.
constexpr off_t kLongFileBytes = 64 << 20;
constexpr std::size_t kMostReads = kLongFileBytes / (32 << 10);

void MakeLongFile(const fs::path& path) {
    fs::resize_file(path, kLongFileBytes);  // sparse: nothing is written
}

std::size_t ReadsOf(const std::string& name) {
    return static_cast<std::size_t>(
        std::count(FileCalls().begin(), FileCalls().end(), "read " + name));
}

TEST_F(SpecialFilesTest, ALongFileIsReadInLargeBlocks) {
    WriteFile("output.raw", "");
    MakeLongFile(Path("output.raw"));
    Run({kF3});
    EXPECT_EQ(InfoField(2).view(), std::string(255, '\0')) << "its first 255 characters";
    EXPECT_EQ(ReadFile("vrandolk.tmp"), std::string(255, '\0') + "\r\n");
    EXPECT_LE(ReadsOf("output.raw"), kMostReads);

    Fresh();
    WriteFile("vrandolk.tmp", "");
    MakeLongFile(Path("vrandolk.tmp"));
    Run({Code(kSpace), kF2.At(5000)});  // after the playback
    EXPECT_EQ(SpeakerChanges(), std::vector<int>{}) << "one silent step";
    EXPECT_FALSE(app.Playing);
    EXPECT_EQ(ReadFile("output.raw"), std::string(255, '\0') + "\r\n");
    EXPECT_LE(ReadsOf("vrandolk.tmp"), 2 * kMostReads) << "played, then saved";
}

// Gigabytes of NUL bytes are one line, which a load would read to its end.
TEST_F(SpecialFilesTest, ALoadReadsNoMoreOfAFileThanASongCanBe) {
    WriteFile("output.raw", "");
    fs::resize_file(Path("output.raw"), std::uintmax_t{2} << 30);
    const auto result = Run({kF3});
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(InfoField(2).view(), std::string(255, '\0'));
    EXPECT_EQ(ReadFile("vrandolk.tmp"), std::string(255, '\0') + "\r\n");
    EXPECT_LE(ReadsOf("output.raw"), kMostReads + 2) << "64 MiB and a byte";
    const auto& lines = headless::Console();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().stream, ConsoleStream::Error);
    EXPECT_EQ(lines.back().text,
              "vrandolk: output.raw is longer than a song can be: only its first 64 MiB were read");
}

TEST_F(SpecialFilesTest, ClosingTheWindowDuringALongLoadEndsTheProgramThere) {
    WriteFile("output.raw", "");
    MakeLongFile(Path("output.raw"));
    const auto result = Run({kF3, headless::CloseWindow()});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ReadsOf("output.raw"), 1u) << "the close came with the first block";
    EXPECT_FALSE(Exists("vrandolk.tmp")) << "deleted as Esc deletes it";
    EXPECT_EQ(fs::file_size(Path("output.raw")), static_cast<std::uintmax_t>(kLongFileBytes));
}

}  // namespace
}  // namespace test
