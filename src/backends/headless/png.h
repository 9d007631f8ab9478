// The screen as an indexed PNG in the VGA palette, for golden images and failing tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // colour numbers, row by row
};

IndexedImage CaptureScreen();
// `transparent`: the colour number that shows nothing.
bool WritePng(const std::string& path, const IndexedImage& image,
              std::optional<std::uint8_t> transparent = std::nullopt);
// Reads an 8-bit indexed PNG as written by WritePng; nothing when it is not one.
std::optional<IndexedImage> ReadPng(const std::string& path);

}  // namespace headless
