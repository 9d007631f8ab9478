// Every number that comes from the PC the program was made for stands here once.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace platform {

inline constexpr int kScreenWidthPx = 640;
inline constexpr int kScreenHeightPx = 480;
inline constexpr int kColourCount = 16;

// The PC's interval timer runs at this rate; the speaker sounds rate / divisor.
inline constexpr std::uint32_t kTimerClockHz = 1193181;
// A frequency at or below this changes nothing (its divisor would not fit 16 bits).
inline constexpr std::uint16_t kSpeakerSilentMaxHz = 18;

// The BIOS keyboard buffer holds this many keys; a key pressed when it is full is lost.
inline constexpr int kKeyBufferKeys = 15;
// A held key repeats, as the keyboard's defaults had it, after this long, this often.
inline constexpr std::chrono::milliseconds kTypematicDelay{500};
inline constexpr double kTypematicRateHz = 10.9;

// Glyphs are 8 x 8 pixels.
inline constexpr int kGlyphSizePx = 8;

struct Rgb {
    std::uint8_t r, g, b;
};

// The VGA's default palette, by colour number.
inline constexpr std::array<Rgb, kColourCount> kVgaPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

}  // namespace platform
