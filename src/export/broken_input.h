// Where and why an input is not the format it claims, as its user reads it: the failure a
// reader gives has the place ("byte 12" of a MIDI file, "line 2, column 5" of a text) and what
// is wrong there; an input wrong as a whole (it sounds nothing) has no place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

namespace exporter {

// "byte N", counted from 0 at the input's start.
std::string BytePlace(std::size_t byte);
// "line L, column C" of the byte at `byte` of `text`, each counted from 1; a line ends at '\n'.
std::string TextPlace(std::string_view text, std::size_t byte);

// What is wrong at `byte` of a file of bytes.
Failure BrokenAtByte(std::size_t byte, std::string what);
// What was expected at `byte` of a text: "expected " and `expected`.
Failure BrokenInText(std::string_view text, std::size_t byte, std::string_view expected);

// "PLACE: MESSAGE", or the message alone of an input wrong as a whole.
std::string WhereAndWhy(const Failure& failure);

}  // namespace exporter
