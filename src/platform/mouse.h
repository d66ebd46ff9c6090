// Mouse events, carried with the keys: a backend hands them out of take_key as codes above every
// key code, and only the program's key translation reads them (it turns them into keys).
// Nothing else ever sees one: without a translation, or while keys come as typed, they are
// dropped.
#pragma once

#include <optional>

#include "platform/screen_size.h"

namespace platform {

enum class MouseKind {
    Press,    // a button pressed
    Release,  // a button let go
    Drag,     // the pointer moved with a button held
    WheelUp,
    WheelDown,
};
enum class MouseButton { Left, Middle, Right };

// Where on the 80 x 25 screen: column 1-80, row 1-25 (the terminal's centring taken off).
struct Mouse {
    MouseKind kind;
    MouseButton button = MouseButton::Left;  // for Press, Release and Drag
    int col = 1, row = 1;
    bool operator==(const Mouse &) const = default;
};

// The code that carries a mouse event; it is above 0xFFFF, so it is no key code.
constexpr int mouse_code(const Mouse &m) { return 1 << 24 | int(m.kind) << 20 | int(m.button) << 16 | m.col << 8 | m.row; }

// The mouse event a code carries; nothing for a key code.
constexpr std::optional<Mouse> mouse_of(int code) {
    if (code < (1 << 24) || code >= (2 << 24)) return std::nullopt;
    const int kind = code >> 20 & 0xF, button = code >> 16 & 0xF, col = code >> 8 & 0xFF, row = code & 0xFF;
    if (kind > int(MouseKind::WheelDown) || button > int(MouseButton::Right)) return std::nullopt;
    if (col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight) return std::nullopt;
    return Mouse{MouseKind(kind), MouseButton(button), col, row};
}

}  // namespace platform
