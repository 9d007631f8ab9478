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
            script.push_back(key.code != 0 ? headless::Code(key.code)
                                           : headless::Extended(key.second));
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
        if (before_first_pass_) {
            before_first_pass_ = false;
            CheckDescriptors(0, "after the start-up");
        } else {
            FinishPass(read, std::nullopt);
        }
        pass_first_key_ = read;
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

    // The model runs the pass the program has just run, then both are compared.
    void FinishPass(std::size_t read, std::optional<int> exit_code) {
        const PassOutcome out = ModelPass(state_, disk_, keys_, pass_first_key_);
        Count(out);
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

    void Count(const PassOutcome& out) {
        ++stats_.passes;
        stats_.recordings += out.recording_started;
        stats_.full_graphs += out.graph_filled;
        stats_.tones_recorded += out.tone_recorded;
        stats_.saves += !out.saved.empty();
        stats_.loads += !out.loaded.empty();
        stats_.loads_missed += out.load_found_nothing;
        stats_.loads_cut += out.load_cut;
        stats_.playbacks += out.playback_steps > 0;
        stats_.playback_steps += static_cast<std::size_t>(out.playback_steps);
        stats_.second_codes_left += out.left_second_code;
        stats_.edits += out.edited_field != 0;
        stats_.disk_error_ends += out.exit_code == 2;
        stats_.esc_ends += out.exit_code == 0;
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
        const char* loaded = out.loaded.empty() ? nullptr : "load";
        Expect(app.PlaybackDelay == state_.delay_ms, loaded ? loaded : "delay", [&] {
            return "the delay is " + std::to_string(app.PlaybackDelay) + " ms, not " +
                   std::to_string(state_.delay_ms);
        });
        for (int n = 1; n <= kInfoFieldCount; ++n) {
            const std::string_view field = app.InfoField(n).view();
            const std::string& expected = state_.fields[static_cast<std::size_t>(n - 1)];
            Expect(field == expected, loaded ? loaded : "fields", [&] {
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
        Expect(app.GraphCursor == *state_.graph_cursor, loaded ? loaded : "graph-cursor", [&] {
            return "the graph cursor is " + std::to_string(app.GraphCursor) + ", not " +
                   std::to_string(*state_.graph_cursor);
        });
    }

    void CheckFiles(const PassOutcome& out) const {
        const char* invariant = "working-file";
        if (!out.loaded.empty()) {
            invariant = "load";
        } else if (state_.recording || out.recording_started || out.recording_ended) {
            invariant = "recording-file";
        }
        const auto working = ReadWholeFile(kWorkingFile);
        Expect(working == disk_.working, invariant,
               [&] { return "the working file is " + Difference(working, disk_.working); });
        if (out.saved.empty()) return;
        const auto song = ReadWholeFile(out.saved);
        Expect(song == disk_.working, "save", [&] {
            return out.saved + " is " + Difference(song, disk_.working) + " (the working file)";
        });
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
            if (hz > 18) expected.push_back(hz);  // the lower ones leave the speaker as it was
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
