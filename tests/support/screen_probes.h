// Reading the screen in scenario tests.
#pragma once

#include <cstdint>

namespace test {

// The colour of a lit (LightGreen) or dim (LightGray) indicator glyph centred at (x, y), or
// Black when none is drawn there.
std::uint8_t IndicatorColour(int x, int y);
inline std::uint8_t PlayIndicatorColour() { return IndicatorColour(413, 45); }
inline std::uint8_t RecordIndicatorColour() { return IndicatorColour(412, 57); }
inline std::uint8_t StopIndicatorColour() { return IndicatorColour(412, 69); }
inline std::uint8_t EditIndicatorColour() { return IndicatorColour(411, 88); }

int CountIn(std::uint8_t colour, int x1, int y1, int x2, int y2);

}  // namespace test
