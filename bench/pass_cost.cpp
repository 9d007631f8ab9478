// The CPU time of one pass of the main loop: a letter's pass (its key lit, the tone started,
// the equalizer, 100 ms of waiting, the frequency shown, the keyboard redrawn) and an idle pass.
// Google Benchmark's CPU time is this thread's: a wait that sleeps costs only its waking up in
// it, so the figure is what the pass costs without its wait, on whichever backend the binary
// links. The number of passes is set by the time they take, waits included.
#include <benchmark/benchmark.h>

#include "passes.h"

namespace {

void BM_LetterPass(benchmark::State& state) {
    bench::SetUpStartScreen();
    char letter = 'b';
    for (auto _ : state) {
        bench::LetterPass(letter);
        letter = letter == 'b' ? 'c' : 'b';  // a new pitch each time
    }
}

// A key pressed alone: its pass, then the poll after it, which puts the keyboard back on
// screen. The pause before the next key is not timed. Keys back to back (a held key) skip
// that poll's update: the next key's pass draws over it first.
void BM_SingleLetter(benchmark::State& state) {
    bench::SetUpStartScreen();
    char letter = 'b';
    for (auto _ : state) {
        bench::LetterPass(letter);
        bench::PollAfterPass();
        state.PauseTiming();
        bench::BetweenKeys();
        state.ResumeTiming();
        letter = letter == 'b' ? 'c' : 'b';
    }
}

void BM_IdlePass(benchmark::State& state) {
    bench::SetUpStartScreen();
    for (auto _ : state) bench::IdlePass();
}

}  // namespace

BENCHMARK(BM_LetterPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SingleLetter)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
