// The seam behind platform.h: one backend drives the whole run, chosen once at start.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/screen_size.h"

namespace platform {

// The hardware cursor as the program shapes it through the video BIOS: hidden when bit 5 of
// the first scan line is set; else the line cursor when it starts at scan line 6 or below (it
// covers at most the bottom quarter of the cell, as LowMode's 6-7 does), a block when it
// starts higher (HighMode's 3-7).
enum class CursorShape { Hidden, Low, High };
CursorShape cursor_shape_of(std::uint8_t first);

// What a backend's key read hands back besides a key code.
inline constexpr int kBreakKey = -2;  // Ctrl-Break was pressed

class Backend {
public:
    virtual ~Backend() = default;

    // The whole screen image, kScreenBytes bytes.
    virtual void read_screen(std::uint8_t *img) = 0;
    virtual void write_screen(const std::uint8_t *img) = 0;

    // Hardware cursor: position (column 1-80, row 1-25) and shape as the video BIOS takes it
    // (first and last scan line; bit 5 of the first hides the cursor).
    virtual void set_cursor_pos(int col, int row) = 0;
    virtual void set_cursor_shape(std::uint8_t first, std::uint8_t last) = 0;

    // Waits for a key and takes it: a BIOS key code (0-0xFFFF), kBreakKey, or the code of a
    // mouse event (mouse_code).
    virtual int take_key() = 0;
    // The code of the key waiting, without taking it; 0 when none waits.
    virtual int peek_key() = 0;

    virtual void sound(unsigned hz) = 0;
    virtual void nosound() = 0;
    virtual void delay(unsigned ms) = 0;
    // Waits ms, returning early once peek_key would give a key; returns the milliseconds waited.
    virtual unsigned delay_unless_key(unsigned ms) = 0;

    virtual Date today() = 0;
    virtual std::uint64_t free_memory() = 0;

    // The program's editing begins (platform::editing_begins).
    virtual void editing_begins() {}
};

// Makes b the backend of the run; every platform service goes to it from then on.
void select_backend(Backend *b);

// platform::exit throws this; only the entry points catch it.
struct ExitRequest {
    int code;
};

}  // namespace platform
