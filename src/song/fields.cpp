#include "song/fields.h"

#include "app/app_state.h"

// The editor and the drawing follow.
void ShowField(std::uint8_t) {}
void SetField(std::uint8_t n, const Text& text) {
    if (n >= 1 && n <= kInfoFieldCount) InfoField(n) = text;
}
bool IsNonBlank(const Text& text) { return text.view().find_first_not_of(' ') != std::string_view::npos; }
void EditField(std::uint8_t) {}
