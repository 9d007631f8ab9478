// The on-screen keyboard: 26 letter keys with their frequencies.
#pragma once

#include <cstdint>

void DrawKey(int x, int y, char letter, bool pressed);
void DrawKeyboard();
void HighlightKey(std::uint8_t code);
