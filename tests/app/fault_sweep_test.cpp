// Every file operation of a whole session failed in turn, with a full disk, a broken disk and
// a refusal: each run ends as the program's rules say, and a saved song is never lost.
#include <algorithm>
#include <cerrno>

#include "support/file_faults.h"
#include "support/scenario.h"
#include "support/song_files.h"

namespace test {
namespace {

using namespace platform;  // the services, colours and key codes

const ScriptedInput kPressF1 = Extended(kF1);
const ScriptedInput kPressF2 = Extended(kF2);
const ScriptedInput kPressF3 = Extended(kF3);

// Record, name, save, record again, save over it, load, play, Esc.
std::vector<ScriptedInput> Session() {
    return Concat({Keys("1"),
                   {Code(kEnter)},
                   Keys("bcd"),
                   {Code(kEnter), kPressF1},
                   Keys("song"),
                   {Code(kEnter), kPressF2, Code(kEnter)},
                   Keys("ef"),
                   {Code(kEnter), kPressF2, kPressF3},
                   {Code(' '), Code(kEsc).At(60000)}});
}
const std::string kFirstSong = SongOfTones({100, 200, 300});
const std::string kSecondSong = SongOfTones({400, 500});

// What the failure of a call does: the disk error's end (exit code 2), nothing at all (the
// opens of a load, a playback and the end), or the end of a guarded operation.
enum class Role { DiskError, Silent, Guarded };

struct Calls {
    const char* call;
    int times;
    Role role;
    bool places = false;  // the call that puts a saved song in place
};

// The first recording of a run first keeps the working file an earlier run may have left, for
// Ctrl+Z; later ones know what this run wrote.
std::vector<Calls> RecordingCalls(int lines, bool first) {
    return {{"open vrandolk.tmp", first ? 1 : 0, Role::Silent},
            {"create vrandolk.tmp", 1, Role::DiskError},
            {"write vrandolk.tmp", lines, Role::Guarded},
            {"close vrandolk.tmp", 1, Role::Guarded}};
}

// A save over an earlier song gives the copy its permission bits, and names the unnamed copy
// beside it before it renames it over the song; a new song's copy is named the song at once.
std::vector<Calls> SaveCalls(int lines, bool over_a_song) {
    return {{"open vrandolk.tmp", 1, Role::DiskError},
            {"link song.raw", 1, Role::DiskError},
            {"check song.raw", 1, Role::DiskError},
            {"create song.raw", 1, Role::DiskError},
            {"mode song.raw", over_a_song ? 1 : 0, Role::DiskError},
            {"read vrandolk.tmp", 1, Role::Guarded},
            {"write song.raw", lines, Role::Guarded},
            {"read vrandolk.tmp", 1, Role::Guarded},
            {"close vrandolk.tmp", 1, Role::Guarded},
            {"flush song.raw", 1, Role::Guarded},
            {"place song.raw", 1, Role::DiskError, !over_a_song},
            {"rename song.raw", over_a_song ? 1 : 0, Role::DiskError, true},
            {"close song.raw", 1, Role::Guarded},
            {"flush song.raw", 1, Role::Guarded}};
}

const std::vector<Calls> kLoadPlayAndEnd = {
    {"open song.raw", 1, Role::Silent},       {"create vrandolk.tmp", 1, Role::Silent},
    {"read song.raw", 1, Role::Guarded},      {"write vrandolk.tmp", 9, Role::Guarded},
    {"read song.raw", 1, Role::Guarded},      {"close song.raw", 1, Role::Guarded},
    {"close vrandolk.tmp", 1, Role::Guarded}, {"open vrandolk.tmp", 1, Role::Silent},
    {"read vrandolk.tmp", 2, Role::Guarded},  {"close vrandolk.tmp", 1, Role::Guarded},
    {"open vrandolk.tmp", 1, Role::Silent},   {"close vrandolk.tmp", 1, Role::Guarded},
    {"delete vrandolk.tmp", 1, Role::Guarded}};

struct Call {
    std::string call;
    Role role;
    bool places;
};

std::vector<Call> SessionCalls() {
    std::vector<Call> calls;
    for (const auto& part : {RecordingCalls(10, true), SaveCalls(10, false),
                             RecordingCalls(9, false), SaveCalls(9, true), kLoadPlayAndEnd}) {
        for (const Calls& c : part) {
            for (int i = 0; i < c.times; ++i) calls.push_back({c.call, c.role, c.places});
        }
    }
    return calls;
}

// Where the song stands after a failure at call n: not there before the first save is in
// place, the first song until the second save is, then the second.
std::string SongAfterFailureAt(std::size_t n, const std::vector<Call>& calls) {
    std::vector<std::size_t> placings;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].places) placings.push_back(i + 1);
    }
    if (n <= placings[0]) return "";
    return n <= placings[1] ? kFirstSong : kSecondSong;
}

int ExitCodeOf(const std::string& call, int error) {
    const bool write = call.starts_with("write") || call.starts_with("flush");
    return write && error == ENOSPC ? 101 : error;
}

using FaultSweepTest = ScenarioTest;

TEST_F(FaultSweepTest, TheSessionMakesTheseCalls) {
    const auto result = Run(Session());
    EXPECT_EQ(result.exit_code, 0);
    std::vector<std::string> expected;
    for (const Call& c : SessionCalls()) expected.push_back(c.call);
    EXPECT_EQ(FileCalls(), expected);
    EXPECT_EQ(ReadFile("song.raw"), kSecondSong);
}

TEST_F(FaultSweepTest, EveryCallFailedInTurnEndsAsItShould) {
    const std::vector<Call> calls = SessionCalls();
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        for (const int error : {ENOSPC, EIO, EACCES}) {
            const Call& failed = calls[n - 1];
            const std::string what = "call " + std::to_string(n) + " (" + failed.call +
                                     ") fails with " + std::to_string(error);
            Fresh();
            FailNthFileCall(n, error);
            const auto result = Run(Session());
            ASSERT_TRUE(result.ended) << what;
            const auto& console = headless::Console();
            switch (failed.role) {
                case Role::DiskError:
                    EXPECT_EQ(result.exit_code, 2) << what;
                    EXPECT_EQ(console.back().text, "Chyba I/O pristupu k disku") << what;
                    break;
                case Role::Silent:
                    EXPECT_EQ(result.exit_code, 0) << what;
                    EXPECT_EQ(console.size(), 2u) << what << ": the banner alone";
                    break;
                case Role::Guarded: {
                    const int code = ExitCodeOf(failed.call, error);
                    EXPECT_EQ(result.exit_code, code) << what;
                    EXPECT_EQ(console.back().text,
                              "Runtime error " + std::to_string(code) + " at " + failed.call + ".")
                        << what;
                    break;
                }
            }
            // A silent failure lets the session run to its end.
            const std::string song =
                failed.role == Role::Silent ? kSecondSong : SongAfterFailureAt(n, calls);
            EXPECT_EQ(Exists("song.raw"), !song.empty()) << what;
            EXPECT_EQ(ReadFile("song.raw"), song) << what;
            const auto names = FileNames();
            EXPECT_TRUE(std::all_of(names.begin(), names.end(),
                                    [](const std::string& name) {
                                        return name == "song.raw" || name == "vrandolk.tmp";
                                    }))
                << what << ": no partial copy is left";
        }
    }
}

}  // namespace
}  // namespace test
