// Keys for the pass benchmarks on the window backend: queued as SDL's X11 driver queues a
// press, its key-down and its text.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "passes.h"

namespace bench {

void PressLetter(char ch) {
    SDL_Event events[2]{};
    events[0].type = SDL_KEYDOWN;
    events[0].key.state = SDL_PRESSED;
    events[0].key.keysym.sym = static_cast<SDL_Keycode>(ch);
    events[0].key.keysym.scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(ch));
    events[1].type = SDL_TEXTINPUT;
    events[1].text.text[0] = ch;
    SDL_PeepEvents(events, 2, SDL_ADDEVENT, 0, 0);
}

void BeforeIdlePass() {}

void BetweenKeys() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

}  // namespace bench
