// The editor of the seven information fields: F1 edits the file name, Alt+1 to Alt+6 the
// song's texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text.h"

struct AppState;

// The longest file name, and what a file name may hold.
inline constexpr std::size_t kFileNameLimit = 8;
inline constexpr std::size_t kInfoTextLimit = 15;
bool IsLetterOrDigit(std::uint8_t code);

void SetField(AppState& app, std::uint8_t n, const Text& text);
void EditField(AppState& app, std::uint8_t n);
