// Keys for the pass benchmarks on the window backend: queued as SDL's X11 driver queues a
// press, its key-down and its text, and its release, so that no key is held to repeat.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "passes.h"

namespace bench {

void PressLetter(char ch) {
    SDL_Event events[3]{};
    events[0].type = SDL_KEYDOWN;
    events[0].key.state = SDL_PRESSED;
    events[0].key.keysym.sym = static_cast<SDL_Keycode>(ch);
    events[0].key.keysym.scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(ch));
    events[1].type = SDL_TEXTINPUT;
    events[1].text.text[0] = ch;
    events[2] = events[0];
    events[2].type = SDL_KEYUP;
    events[2].key.state = SDL_RELEASED;
    SDL_PeepEvents(events, 3, SDL_ADDEVENT, 0, 0);
}

void BeforeIdlePass() {}

void BetweenKeys() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

}  // namespace bench
