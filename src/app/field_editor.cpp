#include "app/field_editor.h"

#include "app/announcements.h"
#include "app/app_state.h"
#include "app/views.h"
#include "platform/announce.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "screen/indicators.h"

bool IsLetterOrDigit(std::uint8_t code) {
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
           (code >= '0' && code <= '9');
}

void SetField(AppState& app, std::uint8_t n, const Text& text) {
    if (n >= 1 && n <= kInfoFieldCount) app.InfoField(n) = text;
}

// There is no way to delete a character: the editor is started again, which clears the field.
void EditField(AppState& app, std::uint8_t n) {
    if (app.Playing || app.Recording) return;  // the key code stays for the rest of the pass
    screen::LightIndicator(screen::EditIndicator);
    screen::DimIndicator(screen::StopIndicator);
    SetField(app, n, Text());  // the box shows the old text until the first key other than Enter
    const std::size_t limit = n == 1 ? kFileNameLimit : kInfoTextLimit;
    platform::Announce(sentence::EditStarts(n, limit));
    Text text;
    while (text.size() < limit) {
        const std::uint8_t code = platform::ReadKeyCode();
        if (code == platform::kEnter) break;
        if (IsLetterOrDigit(code) || (code == platform::kSpace && n != 1)) {
            text.Append(static_cast<char>(code));
        }
        SetField(app, n, text);
        ShowField(app, n);
    }
    screen::LightIndicator(screen::StopIndicator);
    screen::DimIndicator(screen::EditIndicator);
    platform::Announce(sentence::EditEnds(n, app.InfoField(n)));
    app.CurrentKey = 0;
}
