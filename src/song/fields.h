// The seven information fields and their editor.
#pragma once

#include <cstdint>

#include "core/text.h"

void ShowField(std::uint8_t n);
void SetField(std::uint8_t n, const Text& text);
bool IsNonBlank(const Text& text);
void EditField(std::uint8_t n);
