// The terminal's input bytes as BIOS key codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/mouse.h"

namespace term {

// Bytes in, one key out: decoding never waits and never touches the terminal.
//   Key      `key` is a BIOS key code (or platform::kBreakKey for Ctrl-C, kSuspendKey for
//            Ctrl-Z); `used` bytes made it.
//   NeedMore the bytes begin a key that is not complete yet; nothing is used.
//   Mouse    `mouse` is a mouse report (SGR, or the older X10 form); `used` bytes made it.
//   NotAKey  the first `used` bytes are no key (a report of the terminal, an unknown sequence,
//            a mouse report of nothing the program takes: motion with no button held, a wheel
//            sideways).
// `timed_out` says that no more bytes came within the wait for the rest of a sequence: a lone
// Esc is then the Esc key, and a broken sequence is dropped.
enum class Decode { Key, NeedMore, NotAKey, Mouse };
// Ctrl-Z, which the terminal backend acts on itself: the program is suspended, as the shell's
// job control does for a program that leaves the terminal's keys alone.
inline constexpr int kSuspendKey = -3;
// A mouse report as the terminal gives it: its place in terminal cells, 1-based, with the
// centring of the screen not taken off yet. Modifier keys held with the mouse are not kept.
struct MouseReport {
    platform::MouseKind kind = platform::MouseKind::Press;
    platform::MouseButton button = platform::MouseButton::Left;
    int x = 0, y = 0;
    bool operator==(const MouseReport &) const = default;
};
struct Decoded {
    Decode what;
    int key;
    std::size_t used;
    MouseReport mouse = {};
};
Decoded decode_key(std::span<const std::uint8_t> bytes, bool timed_out = false);

// The report as a mouse event on the 80 x 25 screen, which starts `left` cells right of and
// `top` cells below the terminal's corner. A press or a wheel off the screen is nothing; a
// drag or a release off it is put on the screen's nearest edge, so that a drag that leaves the
// screen still ends.
std::optional<platform::Mouse> on_screen(const MouseReport &m, int left, int top);

// A report the terminal sends back once asked: CSI ? flags u (the keyboard protocol it
// offers), CSI ? ... c (device attributes, the answer that always comes), and a device control
// string ESC P ... ESC \ (the answer to a request for a setting, DECRQSS).
enum class Report { None, KeyboardFlags, DeviceAttributes, ControlString };
Report report_kind(std::span<const std::uint8_t> bytes, std::size_t used);

// The bytes of the terminal's answer to the probe for 24-bit colour (a background of RGB 1,2,3
// set, then DECRQSS of SGR): true when it reports that colour back, so it keeps 24-bit colours.
bool answers_direct_colour(std::span<const std::uint8_t> answer);

}  // namespace term
