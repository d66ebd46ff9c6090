// The PC colour text screen: the attribute byte of a cell, and its sixteen colours.
#pragma once

#include <array>
#include <cstdint>

namespace vga {

// The attribute byte: foreground in bits 0-3, background in bits 4-6, and bit 7 blink, which a
// background of 8-15 sets: such a background shows as its low three bits, blinking.
constexpr std::uint8_t attribute(unsigned fg, unsigned bg) { return std::uint8_t(bg * 16 + fg); }
constexpr int foreground(std::uint8_t attr) { return attr & 0x0F; }
constexpr int background(std::uint8_t attr) { return attr >> 4 & 0x07; }
constexpr bool blinks(std::uint8_t attr) { return (attr & 0x80) != 0; }

// The sixteen colours by colour number (the attribute's foreground or background field), as
// 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace vga
