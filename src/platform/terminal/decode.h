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

// What the terminal has said of itself in answer to the start-up probe, report by report.
struct Answers {
    bool keyboard_flags = false;  // CSI ? flags u: it offers the kitty keyboard protocol
    bool attributes = false;      // CSI ? ... c: the device attributes, which every terminal
                                  // gives and the probe asks for last
    bool direct = false;          // it keeps 24-bit colour
    bool tmux = false;            // it is tmux
    bool gnu_screen = false;      // it is GNU screen
    bool mosh = false;            // it is mosh
    bool repeats_every = false;   // it named itself as a terminal whose REP repeats any character
};

// Whether bytes that decode_key wants more of (NeedMore) may be the start of an answer to the
// probe, cut off by the link: a device control string (ESC P ...), or a report of the device
// attributes or the keyboard protocol (ESC [ ? ..., ESC [ > ...); with `answering`, while the
// answers are coming, also a lone ESC or ESC [, the start of the next one.
bool may_be_answer(std::span<const std::uint8_t> bytes, bool answering);

// Adds what one report says to `a`; `report` is the bytes that decode_key found to be no key
// (its `used` bytes). The reports read, each as real terminals give it:
//   CSI ? flags u          the kitty keyboard protocol's flags
//   CSI ? ... c            the device attributes
//   CSI > Pp ; Pv ; Pc c   the secondary device attributes: Pp 84 is tmux, 83 GNU screen;
//                          Konsole answers 1;115;0 and qterminal, whose terminal comes from
//                          Konsole's, 0;115;0; VTE 1 or 65 with its version as Pv, 3600 for 0.36
//                          (from which it keeps 24-bit colour) and up; mosh 1;10;0
//   DCS > | name ST        XTVERSION: "tmux 3.3a", "XTerm(379)", "kitty(0.26.5)",
//                          "foot(1.13.1)", "WezTerm 20230408-...", "Konsole 22.12.3"
//   DCS 1 + r hex[=v] ST   XTGETTCAP's "RGB" (524742) or "Tc" (5463) known; DCS 0 + r: not
//   DCS 1 $ r ... m ST     DECRQSS of the SGR in force, which the probe set to a background
//                          of RGB 1,2,3: a terminal of 256 colours reports the nearest of them
// Anything else leaves `a` as it was.
void take_answer(std::span<const std::uint8_t> report, Answers &a);

}  // namespace term
