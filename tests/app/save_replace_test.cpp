// A save replaces the song file as a whole, and keeps what a plain create of it would: a song
// the user may not write is refused, its permission bits stay, a link of the user's is written
// through, and no name of the user's is taken for the copy.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "app/main_loop.h"
#include "support/file_faults.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

namespace fs = std::filesystem;
const ScriptedInput kF2 = Extended(60);
const std::string kOlder = "an older song\r\n";

std::vector<ScriptedInput> RecordAndSave() {
    return Concat({Keys("1"), {Code(kEnter)}, Keys("bc"), {Code(kEnter), kF2}});
}
const std::string kSaved = SongOfTones({100, 200});

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

using SaveReplaceTest = ScenarioTest;

TEST_F(SaveReplaceTest, TheNewSongKeepsThePermissionBitsOfTheOld) {
    for (const mode_t mode : {0600, 0640, 0664}) {
        Fresh();
        WriteFile("output.raw", kOlder);
        ASSERT_EQ(::chmod(Path("output.raw").c_str(), mode), 0);
        Run(RecordAndSave());
        EXPECT_EQ(ReadFile("output.raw"), kSaved);
        EXPECT_EQ(ModeOf(Path("output.raw")), mode) << std::oct << mode;
    }
    Fresh();
    const mode_t before = ::umask(027);
    Run(RecordAndSave());
    ::umask(before);
    EXPECT_EQ(ModeOf(Path("output.raw")), 0640u) << "a new song as a plain create makes it";
}

TEST_F(SaveReplaceTest, ASaveWritesThroughASymbolicLink) {
    struct Case {
        const char* what;
        std::string link;    // what output.raw points to
        const char* target;  // where the song must land, from the test directory
        bool target_exists;
    };
    const Case cases[] = {
        {"relative", "songs/real.raw", "songs/real.raw", true},
        {"absolute", "", "songs/real.raw", true},
        {"dangling", "songs/new.raw", "songs/new.raw", false},
        {"a link to a link", "hop.raw", "songs/real.raw", true},
    };
    for (const Case& c : cases) {
        Fresh();
        fs::create_directory(Path("songs"));
        if (c.target_exists) WriteFile(c.target, kOlder);
        const std::string link = c.link.empty() ? Path(c.target).string() : c.link;
        ASSERT_EQ(::symlink(link.c_str(), Path("output.raw").c_str()), 0);
        if (c.link == "hop.raw") {
            ASSERT_EQ(::symlink("songs/real.raw", "hop.raw"), 0);
        }
        Run(RecordAndSave());
        EXPECT_TRUE(fs::is_symlink(Path("output.raw"))) << c.what << ": the link stays";
        EXPECT_EQ(ReadFile(c.target), kSaved) << c.what;
        std::vector<std::string> songs;
        for (const auto& entry : fs::directory_iterator(Path("songs"))) {
            songs.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(songs, std::vector<std::string>{fs::path(c.target).filename().string()})
            << c.what << ": no copy is left beside the target";
    }
}

// Whoever may write a shared folder could plant a link there to a file of the user's.
TEST_F(SaveReplaceTest, ALinkSomeoneElseMadeIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    fs::create_directory(Path("songs"));
    WriteFile("songs/real.raw", kOlder);
    ASSERT_EQ(::symlink("songs/real.raw", Path("output.raw").c_str()), 0);
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::lchown(Path("output.raw").c_str(), kNobody, kNobody), 0);
    ExpectDiskErrorEnd(Run(RecordAndSave()));
    EXPECT_EQ(ReadFile("songs/real.raw"), kOlder);
    EXPECT_TRUE(fs::is_symlink(Path("output.raw")));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "songs", "vrandolk.tmp"}));
}

TEST_F(SaveReplaceTest, ASongOnlyOthersMayWriteIsRefused) {
    // Root may write any file, so the save runs as an unprivileged user.
    struct Case {
        const char* what;
        mode_t mode;
        bool owned_by_runner;
    };
    const Case cases[] = {{"read-only", 0444, true}, {"someone else's", 0644, false}};
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        if (!root && !c.owned_by_runner) continue;  // cannot be made without root
        Fresh();
        ASSERT_EQ(::chmod(Path("").c_str(), 0777), 0);
        WriteFile("output.raw", kOlder);
        constexpr uid_t kNobody = 65534;
        if (root && c.owned_by_runner) {
            ASSERT_EQ(::chown(Path("output.raw").c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(Path("output.raw").c_str(), c.mode), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
            headless::Script(RecordAndSave());
            ::_exit(headless::Run([this] { RunProgram(app); }).exit_code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 2) << c.what;
        EXPECT_EQ(ReadFile("output.raw"), kOlder) << c.what;
        EXPECT_EQ(ModeOf(Path("output.raw")), c.mode) << c.what;
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "vrandolk.tmp"})) << c.what;
    }
}

TEST_F(SaveReplaceTest, AnImmutableSongIsRefused) {
    WriteFile("output.raw", kOlder);
    const int fd = ::open(Path("output.raw").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!set) {
        ::close(fd);
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    }
    const auto result = Run(RecordAndSave());
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    ExpectDiskErrorEnd(result);
    EXPECT_EQ(ReadFile("output.raw"), kOlder);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"output.raw", "vrandolk.tmp"}));
}

TEST_F(SaveReplaceTest, TheCopyReachesTheDiskBeforeItTakesTheSongsPlace) {
    Run(RecordAndSave());
    std::vector<std::string> save;
    for (const std::string& call : FileCalls()) {
        if (call.ends_with(" output.raw") && !call.starts_with("write")) save.push_back(call);
    }
    EXPECT_EQ(save,
              (std::vector<std::string>{"link output.raw", "check output.raw", "create output.raw",
                                        "flush output.raw", "place output.raw", "close output.raw",
                                        "flush output.raw"}))
        << "the copy is flushed and put in place, then the directory is flushed";
}

TEST_F(SaveReplaceTest, NoFileOfTheUsersIsTakenForTheCopy) {
    // The names a copy could have been given: the song's with ".tmp", or a hidden one.
    WriteFile("output.raw.tmp", "the user's own\r\n");
    WriteFile(".output.raw.tmp", "a hidden one\r\n");
    ASSERT_EQ(::mkfifo(Path(".output.raw.XXXXXX").c_str(), 0644), 0);
    Run(Concat({RecordAndSave(), RecordAndSave()}));
    EXPECT_EQ(ReadFile("output.raw"), kSaved);
    EXPECT_EQ(ReadFile("output.raw.tmp"), "the user's own\r\n");
    EXPECT_EQ(ReadFile(".output.raw.tmp"), "a hidden one\r\n");
    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{".output.raw.XXXXXX", ".output.raw.tmp", "output.raw",
                                        "output.raw.tmp", "vrandolk.tmp"}));
}

}  // namespace
}  // namespace test
