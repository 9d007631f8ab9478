/*
 * Builds the failures of inputs that break at a known byte, with the place as an offset or a line
 * and column, and joins place and message for display.
 */
#include "export/broken_input.h"

#include <algorithm>

namespace exporter {

std::string BytePlace(std::size_t byte) { return "byte " + std::to_string(byte); }

std::string TextPlace(std::string_view text, std::size_t byte) {
    const std::string_view before = text.substr(0, std::min(byte, text.size()));
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start = before.rfind('\n');
    const std::size_t column =
        1 + byte - (line_start == std::string_view::npos ? 0 : line_start + 1);
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

Failure BrokenAtByte(std::size_t byte, std::string what) {
    return {0, BytePlace(byte), std::move(what), false};
}

Failure BrokenInText(std::string_view text, std::size_t byte, std::string_view expected) {
    return {0, TextPlace(text, byte), "expected " + std::string(expected), false};
}

std::string WhereAndWhy(const Failure& failure) {
    return failure.place.empty() ? failure.message : failure.place + ": " + failure.message;
}

}  // namespace exporter
