#include "screen/frame.h"

// The drawing follows.
void DrawPanel(int, int, int, int, std::uint16_t, std::uint16_t) {}
void DrawShadowText(int, int, const Text&, std::uint8_t) {}
void DrawGraphFrame() {}
void DrawScreenFrame() {}
