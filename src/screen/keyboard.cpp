#include "screen/keyboard.h"

// The drawing follows.
void DrawKey(int, int, char, bool) {}
void DrawKeyboard() {}
void HighlightKey(std::uint8_t) {}
