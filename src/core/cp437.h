// Code page 437, the character set of every text the program stores, draws or writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The character each code shows as (codes below 32 as their glyphs; 254 is U+25A0).
char32_t Cp437ToUnicode(std::uint8_t code);
std::string Cp437ToUtf8(std::string_view text);
// The code that shows `ch`, or nothing when code page 437 lacks it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);
// Decodes UTF-8 (as SDL delivers typed text) into code points; malformed bytes are skipped, an
// overlong form, a surrogate or a value past U+10FFFF among them. Only a broken sequence's
// own bytes are lost, never a character after it.
std::u32string DecodeUtf8(std::string_view text);
