#include "screen/keyboard.h"

#include <string_view>

#include "core/app_state.h"
#include "platform/graphics.h"
#include "screen/frame.h"
#include "screen/meters.h"

namespace {

struct KeyRow {
    std::string_view letters;
    int x_offset;  // key i (from 1) is centred at 53 i + x_offset
    int y;
};

constexpr KeyRow kKeyRows[] = {
    {"QWERTYUIOP", 0, 300},
    {"ASDFGHJKL", 22, 329},
    {"ZXCVBNM", 46, 358},
};

char UpperCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

void DrawKey(int x, int y, char letter, bool pressed) {
    DrawPanel(x - 25, y - 13, x + 25, y + 13, pressed ? Green : LightGray, SolidFill);
    const char upper = UpperCase(letter);
    DrawShadowText(x, y - 6, Text(std::string_view(&upper, 1)), White);
    // Black on its black shadow: the figures come out one pixel bolder.
    DrawShadowText(x, y + 6, FormatNumber(ToneOf(upper)), Black);
}

void DrawKeyboard() {
    for (const KeyRow& row : kKeyRows) {
        for (std::size_t i = 0; i < row.letters.size(); ++i) {
            DrawKey(53 * static_cast<int>(i + 1) + row.x_offset, row.y, row.letters[i], false);
        }
    }
}

void HighlightKey(std::uint8_t code) {
    const char upper = UpperCase(static_cast<char>(code));
    for (const KeyRow& row : kKeyRows) {
        for (std::size_t i = 0; i < row.letters.size(); ++i) {
            if (row.letters[i] != upper) continue;
            DrawKey(53 * static_cast<int>(i + 1) + row.x_offset, row.y, row.letters[i], true);
        }
    }
}
