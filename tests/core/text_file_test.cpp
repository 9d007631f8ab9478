// The handle rules of the text files, and guarded operations that fail.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/app_state.h"
#include "app/fatal.h"
#include "core/text_file.h"
#include "support/file_faults.h"
#include "support/scenario.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

using TextFileTest = ScenarioTest;

std::string ReadAll(TextFileHandle& file) {
    std::string bytes;
    for (int byte = file.Peek(); byte >= 0; byte = file.Peek()) {
        bytes += static_cast<char>(byte);
        file.Skip(1);
    }
    return bytes;
}

TEST_F(TextFileTest, AnUnboundHandleCannotBeOpened) {
    TextFileHandle file;
    EXPECT_FALSE(*OpenForReading(file));
    EXPECT_FALSE(*CreateFile(file));
    EXPECT_EQ(file.state, FileState::Unbound);
}

TEST_F(TextFileTest, AFailedOpenLeavesTheHandleClosed) {
    std::filesystem::create_directory(Path("folder"));
    for (const char* name : {"missing", "folder"}) {
        TextFileHandle file;
        BindFile(file, Text(name));
        EXPECT_FALSE(*OpenForReading(file)) << name;
        EXPECT_EQ(file.state, FileState::Closed);
    }
}

TEST_F(TextFileTest, ReopeningClosesFirstAndWritesTheLinesOut) {
    TextFileHandle file;
    BindFile(file, Text("song.raw"));
    ASSERT_TRUE(*CreateFile(file));
    ASSERT_TRUE(WriteLine(file, Text("Skupina A")));
    ASSERT_TRUE(WriteLine(file, Text("")));
    ASSERT_TRUE(*OpenForReading(file));
    EXPECT_EQ(ReadAll(file), "Skupina A\r\n\r\n");
    ASSERT_TRUE(*CreateFile(file));  // creating empties the file
    ASSERT_TRUE(CloseFile(file));
    EXPECT_EQ(ReadFile("song.raw"), "");
}

TEST_F(TextFileTest, ReadsAcrossItsBufferAndEndsCleanly) {
    const std::string bytes = std::string(1000, 'x') + "\r\n" + std::string(700, 'y');
    WriteFile("long.raw", bytes);
    TextFileHandle file;
    BindFile(file, Text("long.raw"));
    ASSERT_TRUE(*OpenForReading(file));
    EXPECT_EQ(ReadAll(file), bytes);
    EXPECT_EQ(file.Peek(), -1);
}

TEST_F(TextFileTest, FailedGuardedOperationsEndWithTheirErrorNumber) {
    struct Case {
        const char* fails;  // the call that fails, with ENOSPC or EIO
        int error;
        int exit_code;
        const char* line;
    };
    const Case cases[] = {
        {"write", ENOSPC, 101, "Runtime error 101 at write song.raw."},
        {"write", EIO, 5, "Runtime error 5 at write song.raw."},
        {"read", EIO, 5, "Runtime error 5 at read song.raw."},
        {"close", EIO, 5, "Runtime error 5 at close song.raw."},
        {"delete", EACCES, 13, "Runtime error 13 at delete song.raw."},
    };
    for (const Case& c : cases) {
        Fresh();
        FailFileCalls(c.fails, "song.raw", c.error);
        // The file layer gives each failure back; the program ends on it.
        const auto result = headless::Run([this] {
            BindFile(app.SongFile, Text("song.raw"));
            if (!Opened(CreateFile(app.SongFile))) return;
            Guard(WriteLine(app.SongFile, Text("100")));
            ASSERT_TRUE(Opened(OpenForReading(app.SongFile)));
            app.SongFile.Peek();
            Guard(ReadStatus(app.SongFile));
            Guard(CloseFile(app.SongFile));
            Guard(DeleteFile(app.SongFile));
        });
        ASSERT_TRUE(result.ended) << c.line;
        EXPECT_EQ(result.exit_code, c.exit_code);
        ASSERT_EQ(headless::Console().size(), 1u);
        EXPECT_EQ(headless::Console()[0].text, c.line);
        EXPECT_EQ(headless::Console()[0].stream, ConsoleStream::Error);
    }
    Fresh();
    const auto missing = headless::Run([this] {
        BindFile(app.SongFile, Text("missing.raw"));
        Guard(DeleteFile(app.SongFile));
    });
    EXPECT_EQ(missing.exit_code, ENOENT) << "the system's own failures end it too";
    EXPECT_EQ(headless::Console()[0].text, "Runtime error 2 at delete missing.raw.");
}

TEST_F(TextFileTest, AFailingConsoleEndsTheProgramWithItsErrorNumber) {
    struct Case {
        int error;
        int exit_code;
    };
    for (const Case c : {Case{EIO, 5}, Case{ENOSPC, 101}}) {  // a full disk, as for files
        Fresh();
        headless::SetConsoleError(c.error);
        const auto result = Run({Code(kEsc)});
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_FALSE(headless::GraphicsOpen());
    }
}

}  // namespace
}  // namespace test
