// A screen, keyboard, speaker and clock in memory: the program runs on it without a terminal,
// for the tests and the headless runner.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/backend.h"

namespace platform {

// One scripted key. A typed-ahead key is waiting already when the program asks whether one
// is; any other key arrives only when the program waits for it.
struct ScriptKey {
    int code = 0;  // a key code, or the code of a mouse event (mouse_code)
    bool ahead = false;
    bool brk = false;  // Ctrl-Break in place of a key
};

// The speaker switched on (hz > 0) or off (hz == 0) at a virtual time.
struct Tone {
    std::uint64_t at_ms;
    unsigned hz;
};

// bioskey(0) throws this when the script has run out: the run stops there.
struct ScriptEnd {};

class VirtualBackend : public Backend {
public:
    VirtualBackend();

    void read_screen(std::uint8_t *img) override;
    void write_screen(const std::uint8_t *img) override;
    void set_cursor_pos(int col, int row) override;
    void set_cursor_shape(std::uint8_t first, std::uint8_t last) override;
    int take_key() override;
    int peek_key() override;
    void sound(unsigned hz) override;
    void nosound() override;
    void delay(unsigned ms) override;
    unsigned delay_unless_key(unsigned ms) override;
    Date today() override { return date; }
    std::uint64_t free_memory() override { return free; }

    using Cursor = CursorShape;
    Cursor cursor_shape() const { return cursor_shape_of(cursor_first); }

    std::uint8_t screen[kScreenBytes];  // starts as a blank DOS screen: 0x20 on 0x07
    int cursor_col = 1, cursor_row = 1;
    std::uint8_t cursor_first = 6, cursor_last = 7;  // BIOS scan lines; bit 5 of first hides it

    std::deque<ScriptKey> keys;  // what the user will type, in order
    std::uint64_t now_ms = 0;    // the virtual clock: delays advance it, nothing else
    std::vector<Tone> speaker;   // every sound and nosound, with its time
    Date date{2026, 1, 1};
    std::uint64_t free = 524288;
    unsigned screen_writes = 0;  // how many times the whole screen was written

    // Called after every write of the screen (a composition), for recorders of the run.
    std::function<void(const VirtualBackend &)> on_screen_write;
    // Called as every wait begins (for a key, a look at the keyboard, a delay): where a
    // terminal brings what it shows up to date, for recorders of the frames it would send.
    std::function<void(const VirtualBackend &)> on_wait;
};

}  // namespace platform
