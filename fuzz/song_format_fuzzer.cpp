// The whole program on the headless backend with arbitrary bytes as its song file: F3 loads
// output.raw, Space plays the working file, F2 saves it; the bytes after the first character
// 26, which no reader reaches, then script the field editor and further saves. The fields, the
// delay, the graph, the working file, the tones played and every saved file are checked
// against a plain reading of the bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "backends/headless/headless.h"
#include "plain_song.h"
#include "platform/hardware.h"
#include "platform/key_codes.h"
#include "run_directory.h"
#include "screen/meters.h"
#include "song/song_format.h"

namespace {

using headless::Code;
using headless::Extended;
using headless::ScriptedInput;
using headless::SpeakerEvent;

// The program's state through each run.
AppState app;

constexpr char kSongName[] = "output.raw";
constexpr char kWorkingName[] = "vrandolk.tmp";
using namespace platform;  // the key codes and the speaker's lowest tone
using screen::kGraphFirstX;
using song::kDefaultDelayMs;
// Later than any playback can end (557 steps of at most 65535 ms), so that the playback reads
// no key of what follows.
constexpr std::uint64_t kAfterPlaybackMs = std::uint64_t{1} << 40;

void Fail(const char* what) {
    std::fprintf(stderr, "song fuzzer: %s (the files are left in %s)\n", what, rundir::Path());
    __builtin_trap();
}

void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// --- Files of the program's directory.

void WriteBytes(const char* name, std::string_view bytes) {
    const int descriptor = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) ::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put <= 0) ::abort();
        done += static_cast<std::size_t>(put);
    }
    ::close(descriptor);
}

// False when there is no such file.
bool ReadBytes(const std::string& name, std::string& bytes) {
    bytes.clear();
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    char chunk[64 * 1024];
    for (ssize_t got; (got = ::read(descriptor, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return true;
}

// --- What the session should leave, worked out from the bytes alone.

struct Expected {
    std::vector<ScriptedInput> keys;
    std::string fields[kInfoFieldCount];
    std::uint16_t delay_ms = kDefaultDelayMs;
    std::set<std::string> saved;  // song files written by F2
    bool ends = false;            // Esc ended the program
};

bool IsLetterOrDigit(std::uint8_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= '0' && code <= '9');
}

// The editor of field `n` takes the codes that follow: every letter or digit is appended, a
// blank too but in the file name, until Enter or the length limit. A code 0 stands for an
// extended key, the byte after it its second code, which the editor reads as a code of its own.
std::size_t TypeIntoField(std::string_view script, std::size_t at, int n, Expected& expected) {
    const std::size_t limit = n == 1 ? 8 : 15;
    std::string& text = expected.fields[n - 1];
    text.clear();
    while (text.size() < limit && at < script.size()) {
        std::uint8_t code = static_cast<std::uint8_t>(script[at++]);
        if (code == 0) {
            if (at == script.size()) break;  // no second code: nothing is typed
            code = static_cast<std::uint8_t>(script[at++]);
            expected.keys.push_back(Extended(code));
        } else {
            expected.keys.push_back(Code(code));
        }
        if (code == kEnter) break;
        if (IsLetterOrDigit(code) || (code == kSpace && n != 1)) text += static_cast<char>(code);
    }
    return at;
}

// Each command byte: Esc ends the program, otherwise its value mod 8 picks F1 (0), Alt+1 to
// Alt+6 (1 to 6) or F2 (7). The codes after an editor's key are typed into it. The bytes after
// the eighth command are not used: every save copies the whole song, and a run stays short.
void ScriptCommands(std::string_view script, Expected& expected) {
    constexpr std::size_t kMostCommands = 8;
    for (std::size_t at = 0, count = 0; at < script.size() && count < kMostCommands; ++count) {
        const auto command = static_cast<std::uint8_t>(script[at++]);
        if (command == kEsc) {
            expected.keys.push_back(Code(kEsc));
            expected.ends = true;
            return;
        }
        const int pick = command % 8;
        if (pick == 7) {
            expected.keys.push_back(Extended(kF2));
            expected.saved.insert(expected.fields[0] + ".raw");
            continue;
        }
        expected.keys.push_back(
            Extended(pick == 0 ? kF1 : static_cast<std::uint8_t>(kAlt1 + pick - 1)));
        at = TypeIntoField(script, at, pick == 0 ? 1 : pick + 1, expected);
    }
}

Expected Expect(std::string_view bytes, const plain::Load& load) {
    Expected expected;
    expected.fields[0] = "output";
    for (std::size_t line = 0; line < load.lines.size() && line < 6; ++line) {
        expected.fields[line + 1] = load.lines[line];
    }
    if (load.lines.size() >= plain::kHeaderLines) {
        expected.delay_ms = plain::NumberAfterBlanks(load.lines[plain::kHeaderLines - 1]);
    }
    expected.keys = {Extended(kF3), Code(kSpace), Extended(kF2).At(kAfterPlaybackMs)};
    expected.saved.insert(kSongName);
    const std::size_t stop = bytes.find('\x1A');
    if (stop != std::string_view::npos) ScriptCommands(bytes.substr(stop + 1), expected);
    return expected;
}

// --- The checks.

// Each step starts its tone when it is above 18 Hz, one delay after the step before; the
// speaker stops in the pass after the playback, one delay after the last step began.
void CheckSpeaker(const std::vector<std::uint16_t>& steps, std::uint16_t delay_ms) {
    const std::vector<SpeakerEvent>& log = headless::SpeakerLog();
    std::size_t event = 0;
    std::uint64_t start_ms = 0;
    bool sounded = false;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        if (steps[step] <= kSpeakerSilentMaxHz) continue;  // the speaker goes on as it was
        Check(event < log.size(), "a played tone is missing from the speaker");
        const SpeakerEvent& e = log[event++];
        Check(e.kind == SpeakerEvent::Kind::Start && e.hz == steps[step], "a wrong tone played");
        if (!sounded) start_ms = e.at_ms - step * delay_ms;
        Check(e.at_ms == start_ms + step * delay_ms, "a tone started off its step");
        sounded = true;
    }
    if (sounded) {
        Check(event < log.size() && log[event].kind == SpeakerEvent::Kind::Stop,
              "the last tone is not stopped after the playback");
        Check(log[event].at_ms == start_ms + steps.size() * delay_ms,
              "the last tone did not sound for its delay");
        ++event;
    }
    Check(event == log.size(), "the speaker did more than the playback");
}

void CheckFiles(const Expected& expected, const plain::Load& load) {
    std::set<std::string> names = expected.saved;
    std::string bytes;
    for (const std::string& name : expected.saved) {
        Check(ReadBytes(name, bytes), "a saved song file is missing");
        Check(bytes == load.working, "a saved song file differs from the working file");
    }
    const bool working = ReadBytes(kWorkingName, bytes);
    if (expected.ends) {
        Check(!working, "Esc left the working file of this run");
    } else {
        Check(working && bytes == load.working, "the working file differs from the lines loaded");
        names.insert(kWorkingName);
    }
    Check(rundir::Entries() == names, "a file was left beside the song files");
}

void CheckState(const Expected& expected, const plain::Load& load,
                const std::vector<std::uint16_t>& steps) {
    for (int n = 1; n <= kInfoFieldCount; ++n) {
        Check(app.InfoField(n).view() == expected.fields[n - 1], "a field holds the wrong text");
    }
    Check(app.PlaybackDelay == expected.delay_ms, "the delay is not the one loaded");
    Check(app.GraphCursor == kGraphFirstX + load.tones, "the graph holds a wrong number of tones");
    Check(app.CurrentFrequency == steps.back(), "the last tone played is not the one shown");
    Check(!app.Playing && !app.Recording, "the program did not go back to idle");
    for (const TextFileHandle* file : {&app.WorkingFile, &app.SongFile}) {
        Check(file->state != FileState::OpenForReading && file->state != FileState::OpenForWriting,
              "a file was left open");
    }
}

// The writers of a recording, on the state the session left: each blank field as "-", the
// delay in decimal.
void CheckHeaderWriter() {
    song::Song song = SongOfFields(app);
    song.tones = {app.CurrentFrequency};
    std::string expected;
    for (int n = 2; n <= kInfoFieldCount; ++n) {
        const std::string_view text = app.InfoField(n).view();
        expected += text.find_first_not_of(' ') == std::string_view::npos ? "-" : text;
        expected += "\r\n";
    }
    expected += std::to_string(app.PlaybackDelay) + "\r\n";
    expected += std::to_string(app.CurrentFrequency) + "\r\n";
    Check(song::EncodeSong(song) == expected, "the header is written wrongly");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    rundir::Prepare(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rundir::Enter();
    WriteBytes(kSongName, bytes);
    const plain::Load load = plain::ReadLoad(bytes);
    const std::vector<std::uint16_t> steps = plain::ReadPlayback(load.working);
    const Expected expected = Expect(bytes, load);

    headless::Reset();
    headless::Script(expected.keys);
    const headless::RunResult result = headless::Run([] { RunProgram(app); });
    if (expected.ends) {
        Check(result.ended && result.exit_code == 0, "Esc did not end the program with 0");
    } else if (result.ended) {
        for (const headless::ConsoleLine& line : headless::Console()) {
            std::fprintf(stderr, "console: %s\n", line.text.c_str());
        }
        std::fprintf(stderr, "exit code %d\n", result.exit_code);
        Fail("the program ended by itself");
    }
    Check(headless::InputsLeft() == 0, "the program did not take every key");

    CheckState(expected, load, steps);
    CheckSpeaker(steps, expected.delay_ms);
    CheckFiles(expected, load);
    // ParseNumber on texts holding CR, LF and 26 too.
    const Text raw(bytes);
    Check(song::ParseNumber(raw) == plain::NumberAfterBlanks(raw.view()), "ParseNumber misreads");
    CheckHeaderWriter();
    // The logs go now, not at the next run, so that libFuzzer sees a run free what it took
    // and has no leak to look for.
    headless::Reset();
    rundir::Leave();
    return 0;
}
