#include "song/fields.h"

#include "app/indicators.h"
#include "core/app_state.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/frame.h"

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBlank = 32;
constexpr std::size_t kFileNameLimit = 8;
constexpr std::size_t kInfoTextLimit = 15;

// The text row of fields 2 to 7; each box is the bar 4 rows above and below it.
int RowOf(std::uint8_t n) { return 50 + 8 * (n - 2); }

bool IsLetterOrDigit(std::uint8_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= '0' && code <= '9');
}

}  // namespace

// The text is centred whatever its length: a long loaded text reaches past its box, and what
// it drew there stays when the box is next cleared.
void ShowField(std::uint8_t n) {
    SetFillStyle(SolidFill, LightGray);
    if (n == 1) {
        DrawPanel(122, 23, 220, 37, LightGray, SolidFill);
        DrawShadowText(171, 30, InfoField(1), Black);
    } else if (n >= 2 && n <= kInfoFieldCount) {
        const int y = RowOf(n);
        FillBar(92, y - 4, 218, y + 4);
        DrawShadowText(155, y, InfoField(n), Black);
    }
}

void SetField(std::uint8_t n, const Text& text) {
    if (n >= 1 && n <= kInfoFieldCount) InfoField(n) = text;
}

bool IsNonBlank(const Text& text) {
    return text.view().find_first_not_of(' ') != std::string_view::npos;
}

// There is no way to delete a character: the editor is started again, which clears the field.
void EditField(std::uint8_t n) {
    if (app.Playing || app.Recording) return;  // the key code stays for the rest of the pass
    LightIndicator(EditIndicator);
    DimIndicator(StopIndicator);
    SetField(n, Text());  // the box shows the old text until the first key other than Enter
    const std::size_t limit = n == 1 ? kFileNameLimit : kInfoTextLimit;
    Text text;
    while (text.size() < limit) {
        const std::uint8_t code = ReadKeyCode();
        if (code == kEnter) break;
        if (IsLetterOrDigit(code) || (code == kBlank && n != 1))
            text.Append(static_cast<char>(code));
        SetField(n, text);
        ShowField(n);
    }
    LightIndicator(StopIndicator);
    DimIndicator(EditIndicator);
    app.CurrentKey = 0;
}
