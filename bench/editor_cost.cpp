// The editor's cost, on the headless backend (its virtual clock makes every wait free: the
// drawing, the logic and the working file's writes alone): a key at 556 steps, from the key to
// its pixels and the working file replaced; an undo of 10,000 edits; and what that history
// keeps in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "backends/headless/headless.h"
#include "platform/key_codes.h"
#include "song/edit.h"

namespace {

constexpr int kKeysPerRun = 100;

// A folder of its own with a song of 556 steps to load.
void EnterFolderWithAFullSong() {
    static bool made = false;
    if (made) return;
    std::string folder =
        (std::filesystem::temp_directory_path() / "vrandolk-editor-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0) std::abort();
    std::ofstream song("output.raw", std::ios::binary);
    song << "-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n100\r\n";
    for (int k = 0; k < 556; ++k) song << 200 + (k * 37) % 900 << "\r\n";
    made = true;
}

// F3 loads it, F4 opens the editor, and each key sets a step and moves on, kKeysPerRun of
// them: the run's time less that of the same run without the keys is theirs.
void RunEditor(int keys) {
    std::vector<headless::ScriptedInput> script{
        headless::Key('1'), headless::Extended(platform::kF3), headless::Extended(platform::kF4)};
    for (int k = 0; k < keys; ++k) script.push_back(headless::Key(k % 2 ? 'c' : 'd'));
    headless::Reset();
    headless::Script(script);
    AppState app;
    headless::Run([&app] { RunProgram(app); });
}

void BM_EditorKeysAt556Steps(benchmark::State& state) {
    EnterFolderWithAFullSong();
    const int keys = static_cast<int>(state.range(0));
    for (auto _ : state) RunEditor(keys);
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_UndoOfTenThousandEdits(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        song::EditedSong edited;
        song::History history;
        for (int k = 0; k < 10'000; ++k) {
            song::MoveCursor(edited, static_cast<std::size_t>(k % 500), false);
            Result<song::Change> change =
                song::SetTone(edited, static_cast<std::uint16_t>(100 + k % 900));
            song::Apply(edited, *change);
            history.Record(std::move(*change));
        }
        bytes = history.Bytes();
        state.ResumeTiming();
        while (history.Undo(edited)) {
        }
    }
    state.counters["history_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_EditorKeysAt556Steps)->Arg(0)->Arg(kKeysPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOfTenThousandEdits)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
