// SDL's key events in the names the shared key map takes (input/key_map.h): a scancode is
// a place on the keyboard, a key code what the layout makes of it.
#pragma once

#include <SDL.h>

#include <string>

#include "input/key_map.h"

namespace platform::sdl {

// The press as the key map names it; `storage` holds the text of a character's meaning.
input::KeyPress PressOf(const SDL_Keysym& keysym, std::string& storage);

}  // namespace platform::sdl
