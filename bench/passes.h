// One pass of the main loop, as RunProgram makes them, for the pass-cost benchmarks. The same
// code runs on either backend; each bench binary links one, as the program and the tests do.
#pragma once

namespace bench {

// The start screen as the program's start-up leaves it (without its banner and waits), with a
// pitch step of 100 Hz so that every letter but a sounds.
void SetUpStartScreen();
// A pass of the main loop with the letter `ch` pressed before it.
void LetterPass(char ch);
// A pass of the main loop with no key waiting.
void IdlePass();
// The poll after a letter's pass that finds no key: it shows the keyboard as the pass left it.
void PollAfterPass();

// The backend's part (pass_keys_*.cpp): a letter typed now, and what precedes an idle pass.
void PressLetter(char ch);
void BeforeIdlePass();
// The user's pause before the next key, long enough for the window to take a new picture.
void BetweenKeys();

}  // namespace bench
