#include "soak/runner.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "backends/headless/headless.h"
#include "platform/graphics.h"
#include "soak/describe.h"
#include "soak/environment.h"
#include "soak/model.h"
#include "support/screen_probes.h"

namespace soak {
namespace {

using namespace platform;  // the colours

constexpr const char* kWorkingFile = "vrandolk.tmp";
constexpr std::uint16_t kSilentMaxHz = 18;  // a tone this low leaves the speaker as it was

struct SoakFailure {
    Failure failure;
};

const char* ColourName(std::uint8_t colour) {
    return colour == LightGreen ? "lit" : colour == LightGray ? "dim" : "missing";
}

class Session;
Session* observed = nullptr;

class Session {
public:
    Session(const std::vector<SoakKey>& keys, Stats& stats, std::set<int> descriptors)
        : keys_(keys), stats_(stats), descriptors_(std::move(descriptors)) {
        disk_.songs = SeedSongs();
    }

    // One run of the program with the keys from `first` on. Returns where the next run starts
    // when the program ended as the keys told it to, nullopt once the keys are used up.
    std::optional<std::size_t> RunFrom(std::size_t first) {
        headless::Reset();
        std::vector<headless::ScriptedInput> script;
        script.reserve(keys_.size() - first);
        for (std::size_t i = first; i < keys_.size(); ++i) {
            const SoakKey key = keys_[i];
            headless::ScriptedInput input =
                key.code != 0 ? headless::Code(key.code) : headless::Extended(key.second);
            input.held = key.held;
            script.push_back(input);
        }
        headless::Script(script);
        first_ = first;
        scripted_ = script.size();
        state_ = ProgramState{};
        before_first_pass_ = true;
        pass_first_key_ = first;
        steps_seen_ = 0;
        ++stats_.runs;
        observed = this;
        headless::SetPollObserver([] { observed->OnPoll(); });
        const headless::RunResult result = headless::Run([this] { RunProgram(app); });
        const std::size_t read = KeysRead();
        CloseDescriptorsBeyond(descriptors_);  // the end of the process closes what it held
        if (!result.ended) return std::nullopt;
        if (before_first_pass_) Fail("unexpected-end", "the program ended during its start-up");
        FinishPass(read, result.exit_code);
        if (read == first) Fail("unexpected-end", "a run of the program read no key");
        return read;
    }

    void OnPoll() {
        // The playback loop polls once a step, with the working file open.
        if (app.Playing && app.WorkingFile.state == FileState::OpenForReading) {
            return PlaybackStep();
        }
        const std::size_t read = KeysRead();
        if (!before_first_pass_ && InVisit(read)) return CheckEditorPoll(read);
        if (before_first_pass_) {
            before_first_pass_ = false;
            CheckDescriptors(0, "after the start-up");
        } else {
            FinishPass(read, std::nullopt);
        }
        BeginPass(read);
    }

private:
    std::size_t KeysRead() const { return first_ + scripted_ - headless::InputsLeft(); }

    [[noreturn]] void Fail(const char* invariant, const std::string& detail) const {
        std::string where = "in the pass of key " + std::to_string(pass_first_key_ + 1);
        if (pass_first_key_ < keys_.size()) where += " (" + NameOf(keys_[pass_first_key_]) + ")";
        throw SoakFailure{{invariant, where + ": " + detail, KeysRead()}};
    }
    // The detail is only put together when the check fails.
    template <typename Detail>
    void Expect(bool holds, const char* invariant, const Detail& detail) const {
        if (!holds) Fail(invariant, detail());
    }

    // The model runs the pass as it starts, so that the polls of a visit to the editor, which
    // read the keys the model gave the visit, are told from the next pass's.
    void BeginPass(std::size_t first) {
        pass_first_key_ = first;
        expected_ = ModelPass(state_, disk_, keys_, first);
        editor_polls_ = 0;
    }
    bool InVisit(std::size_t read) const {
        return expected_.visit && (read < expected_.next_key || expected_.keys_ran_out);
    }

    // The pass the program has just run, compared with the model's.
    void FinishPass(std::size_t read, std::optional<int> exit_code) {
        const PassOutcome& out = expected_;
        CountPass(stats_, out, out.next_key - pass_first_key_);
        if (out.exit_code != exit_code) {
            if (exit_code) {
                Fail("unexpected-end", "the program ended with exit code " +
                                           std::to_string(*exit_code) + LastConsoleLine());
            }
            Fail("missed-end",
                 "the program should have ended with exit code " + std::to_string(*out.exit_code));
        }
        Expect(read == out.next_key, "keys-read", [&] {
            return "the program read keys up to " + std::to_string(read) + ", not " +
                   std::to_string(out.next_key);
        });
        CheckPlayback(out);
        steps_seen_ = 0;
        if (out.visit) {
            Expect(editor_polls_ == out.visit->polls.size(), "editor-polls", [&] {
                return "the editor polled the keyboard " + std::to_string(editor_polls_) +
                       " times, not " + std::to_string(out.visit->polls.size());
            });
        }
        if (exit_code) {
            Expect(ReadWholeFile(kWorkingFile) == disk_.working, "working-file", [&] {
                return "after the end the working file is " +
                       Difference(ReadWholeFile(kWorkingFile), disk_.working);
            });
            return;
        }
        CheckState(out);
        CheckFiles(out);
        CheckIndicators();
    }

    // What the pass's checks are named after when they fail.
    static const char* ChangeOf(const PassOutcome& out, const char* otherwise) {
        if (out.visit) return "editor";
        if (!out.loaded.empty()) return "load";
        if (out.working_undone || out.working_redone) return "working-history";
        return otherwise;
    }

    std::string LastConsoleLine() const {
        const auto& console = headless::Console();
        return console.empty() ? std::string() : " (\"" + console.back().text + "\")";
    }

    void CheckToneTable() const {
        if (app.ShownPitchStep != app.PitchStep) return;
        for (int k = 0; k < tones::kLetterCount; ++k) {
            const auto hz = static_cast<std::uint16_t>(k * app.PitchStep);
            Expect(app.ToneTable[static_cast<std::size_t>(k)] == hz, "tone-table", [&] {
                return std::string("the tone of ") + static_cast<char>('A' + k) + " is " +
                       std::to_string(app.ToneTable[static_cast<std::size_t>(k)]) + " Hz at step " +
                       std::to_string(app.PitchStep) + ", not " + std::to_string(hz);
            });
        }
    }

    void CheckDescriptors(std::size_t open_files, const char* when) const {
        const std::size_t open = OpenDescriptors().size();
        const std::size_t expected = descriptors_.size() + open_files;
        Expect(open == expected, "descriptors", [&] {
            return std::to_string(open) + " descriptors open " + when + ", " +
                   std::to_string(expected) + " expected";
        });
    }

    void CheckState(const PassOutcome& out) const {
        Expect(app.Recording == state_.recording && app.WorkingFileOpen == state_.recording &&
                   app.Playing == state_.playing,
               "transport", [&] {
                   return std::string("recording ") + (app.Recording ? "on" : "off") +
                          ", working file " + (app.WorkingFileOpen ? "open" : "closed") +
                          ", playing " + (app.Playing ? "on" : "off") + "; expected recording " +
                          (state_.recording ? "on" : "off") + ", playing " +
                          (state_.playing ? "on" : "off");
               });
        CheckDescriptors(state_.recording ? 1 : 0,
                         state_.recording ? "while recording" : "between passes");
        Expect(app.ShownPitchStep == app.PitchStep, "tone-table", [&] {
            return "after the pass the tone table is of step " +
                   std::to_string(app.ShownPitchStep) + ", the step is " +
                   std::to_string(app.PitchStep);
        });
        CheckToneTable();
        Expect(app.PitchStep == state_.pitch_step, "pitch-step", [&] {
            return "the pitch step is " + std::to_string(app.PitchStep) + ", not " +
                   std::to_string(state_.pitch_step);
        });
        Expect(app.PlaybackDelay == state_.delay_ms, ChangeOf(out, "delay"), [&] {
            return "the delay is " + std::to_string(app.PlaybackDelay) + " ms, not " +
                   std::to_string(state_.delay_ms);
        });
        for (int n = 1; n <= kInfoFieldCount; ++n) {
            const std::string_view field = app.InfoField(n).view();
            const std::string& expected = state_.fields[static_cast<std::size_t>(n - 1)];
            Expect(field == expected, ChangeOf(out, "fields"), [&] {
                return "field " + std::to_string(n) + " is \"" + std::string(field) + "\", not \"" +
                       expected + "\"";
            });
        }
        if (!state_.graph_cursor) {
            Expect(app.GraphCursor == 0, "graph-cursor", [&] {
                return "the graph cursor moved to " + std::to_string(app.GraphCursor) +
                       " before any recording or load";
            });
            return;
        }
        Expect(app.GraphCursor >= kGraphFirstX && app.GraphCursor <= kGraphEndX, "graph-cursor",
               [&] {
                   return "the graph cursor is " + std::to_string(app.GraphCursor) +
                          ", outside 42..598";
               });
        Expect(app.GraphCursor == *state_.graph_cursor, ChangeOf(out, "graph-cursor"), [&] {
            return "the graph cursor is " + std::to_string(app.GraphCursor) + ", not " +
                   std::to_string(*state_.graph_cursor);
        });
    }

    void CheckFiles(const PassOutcome& out) const {
        const bool recording = state_.recording || out.recording_started || out.recording_ended;
        const char* invariant = ChangeOf(out, recording ? "recording-file" : "working-file");
        const auto working = ReadWholeFile(kWorkingFile);
        Expect(working == disk_.working, invariant,
               [&] { return "the working file is " + Difference(working, disk_.working); });
        for (const std::string& name : out.saved) {
            const auto song = ReadWholeFile(name);
            const std::string& saved = disk_.songs.at(name);
            Expect(song == saved, "save", [&] {
                return name + " is " + Difference(song, saved) + " (the working file saved)";
            });
        }
        if (out.saved.empty()) return;
        const auto hidden = HiddenNames();
        Expect(hidden.empty(), "save",
               [&] { return "the save left " + (hidden.empty() ? "" : hidden.front()); });
    }

    void CheckIndicators() const {
        const bool idle = !state_.playing && !state_.recording;
        const auto lit = [](bool on) { return on ? LightGreen : LightGray; };
        const std::uint8_t play = test::PlayIndicatorColour();
        const std::uint8_t record = test::RecordIndicatorColour();
        const std::uint8_t stop = test::StopIndicatorColour();
        const std::uint8_t edit = test::EditIndicatorColour();
        Expect(play == lit(state_.playing) && record == lit(state_.recording) &&
                   stop == lit(idle) && edit == LightGray,
               "indicators", [&] {
                   return std::string("play ") + ColourName(play) + ", record " +
                          ColourName(record) + ", stop " + ColourName(stop) + ", edit " +
                          ColourName(edit) + " when " +
                          (state_.playing     ? "playing"
                           : state_.recording ? "recording"
                                              : "idle");
               });
    }

    // Inside a visit to the editor: after a letter's tone and at each step of its playback, the
    // keys read so far, the working file as the edits so far left it, the tone just started,
    // and no file left open.
    void CheckEditorPoll(std::size_t read) {
        const std::vector<soak::EditorPoll>& polls = expected_.visit->polls;
        Expect(editor_polls_ < polls.size(), "editor-polls", [&] {
            return "the editor polled the keyboard more than " + std::to_string(polls.size()) +
                   " times, with " + std::to_string(read) + " keys read";
        });
        const soak::EditorPoll& poll = polls[editor_polls_++];
        const std::string when = "at poll " + std::to_string(editor_polls_) + " of the editor";
        Expect(read == poll.keys_read, "editor-keys", [&] {
            return when + " the editor had read keys up to " + std::to_string(read) + ", not " +
                   std::to_string(poll.keys_read);
        });
        CheckDescriptors(0, when.c_str());
        const auto working = ReadWholeFile(kWorkingFile);
        Expect(working == poll.working, "editor-file",
               [&] { return when + " the working file is " + Difference(working, poll.working); });
        if (poll.sounding <= kSilentMaxHz) return;  // the speaker is left as it was
        const auto& log = headless::SpeakerLog();
        const bool sounds = !log.empty() &&
                            log.back().kind == headless::SpeakerEvent::Kind::Start &&
                            log.back().hz == poll.sounding;
        Expect(sounds, "editor-tone", [&] {
            return when + " the speaker does not sound " + std::to_string(poll.sounding) + " Hz";
        });
    }

    void PlaybackStep() {
        if (steps_seen_ == 0) speaker_mark_ = headless::SpeakerLog().size();
        ++steps_seen_;
        const std::string step = "in step " + std::to_string(steps_seen_) + " of a playback";
        const std::uint8_t play = test::PlayIndicatorColour();
        const std::uint8_t record = test::RecordIndicatorColour();
        const std::uint8_t stop = test::StopIndicatorColour();
        Expect(play == LightGreen && record == LightGray && stop == LightGray, "indicators", [&] {
            return std::string("play ") + ColourName(play) + ", record " + ColourName(record) +
                   ", stop " + ColourName(stop) + " " + step;
        });
        CheckDescriptors(1, step.c_str());
        CheckToneTable();
    }

    void CheckPlayback(const PassOutcome& out) const {
        Expect(steps_seen_ == out.playback_steps, "playback-steps", [&] {
            return "the playback ran " + std::to_string(steps_seen_) + " steps, not " +
                   std::to_string(out.playback_steps);
        });
        if (out.playback_steps == 0) return;
        std::vector<std::uint16_t> sounded;
        const auto& log = headless::SpeakerLog();
        for (std::size_t i = speaker_mark_; i < log.size(); ++i) {
            if (log[i].kind == headless::SpeakerEvent::Kind::Start) sounded.push_back(log[i].hz);
        }
        std::vector<std::uint16_t> expected;
        for (const std::uint16_t hz : out.played) {
            if (hz > kSilentMaxHz) expected.push_back(hz);  // the lower ones leave it as it was
        }
        Expect(sounded == expected, "playback-tones", [&] {
            return "the playback sounded " + std::to_string(sounded.size()) + " tones, not " +
                   std::to_string(expected.size()) + " of the working file";
        });
    }

    const std::vector<SoakKey>& keys_;
    Stats& stats_;
    const std::set<int> descriptors_;
    Disk disk_;
    AppState app;  // the program's, as it runs
    ProgramState state_;
    PassOutcome expected_;  // the model's of the running pass
    std::size_t editor_polls_ = 0;
    std::size_t first_ = 0;
    std::size_t scripted_ = 0;
    std::size_t pass_first_key_ = 0;
    bool before_first_pass_ = true;
    int steps_seen_ = 0;
    std::size_t speaker_mark_ = 0;
};

std::filesystem::path FreshDirectory(const std::filesystem::path& root) {
    static std::atomic<unsigned> counter = 0;
    const std::filesystem::path dir =
        root / ("vrandolk-soak-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

RunReport RunKeys(const std::vector<SoakKey>& keys, const RunOptions& options) {
    RunReport report;
    report.stats.keys = keys.size();
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path dir = FreshDirectory(options.work_root);
    std::filesystem::current_path(dir);
    for (const auto& [name, bytes] : SeedSongs()) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    const std::set<int> descriptors = OpenDescriptors();
    Session session(keys, report.stats, descriptors);
    try {
        for (std::optional<std::size_t> next = 0; next && *next < keys.size();) {
            next = session.RunFrom(*next);
        }
    } catch (const SoakFailure& found) {
        report.failure = found.failure;
        CloseDescriptorsBeyond(descriptors);
    }
    std::filesystem::current_path(previous);
    if (report.failure && options.keep_failed_dir) {
        report.dir = dir;
    } else {
        std::filesystem::remove_all(dir);
    }
    return report;
}

}  // namespace soak
