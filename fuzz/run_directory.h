// The directory the program of a fuzz target runs in: a fresh one of its own, on a RAM disk where
// there is one. It is the current directory only while an input runs, so that what libFuzzer
// reads and writes between runs (the corpus) stays where it was asked to be.
#pragma once

#include <set>
#include <string>

namespace rundir {

// Makes the directory, to be removed at exit. From LLVMFuzzerInitialize: libFuzzer's paths for
// what it writes in the middle of a run (the input of a crash) are made absolute.
void Prepare(int* argc, char*** argv);
// Makes the directory current, emptied.
void Enter();
// Back to the directory the fuzzer was started in.
void Leave();
// Where it is: a failed check leaves it as the failing run left it.
const char* Path();
// The names in the current directory, hidden ones too.
std::set<std::string> Entries();

}  // namespace rundir
