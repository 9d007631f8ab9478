#include "app/indicators.h"

#include "platform/graphics.h"
#include "screen/frame.h"

namespace {

void DrawIndicator(const Indicator& indicator, std::uint8_t colour) {
    DrawShadowText(indicator.x, indicator.y, Text(std::string_view(&indicator.glyph, 1)), colour);
}

}  // namespace

void LightIndicator(const Indicator& indicator) { DrawIndicator(indicator, LightGreen); }
void DimIndicator(const Indicator& indicator) { DrawIndicator(indicator, LightGray); }
