// Keys for the pass benchmarks on the headless backend: scripted, with a virtual clock, so a
// letter's 100 ms wait takes no time at all and the pass is its drawing and logic alone.
#include "backends/headless/headless.h"
#include "passes.h"
#include "platform/speaker.h"

namespace bench {

void PressLetter(char ch) { headless::Script({headless::Key(ch)}); }

// A wait marks the program busy, so this pass's poll finds no key without ending the script.
void BeforeIdlePass() { platform::WaitMs(0); }

// The window's pacing is not modelled here.
void BetweenKeys() {}

}  // namespace bench
