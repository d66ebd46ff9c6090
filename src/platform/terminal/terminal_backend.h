// The terminal backend: the screen, keyboard and mouse, speaker and clock of the terminal the
// program runs in, for run_terminal (terminal.h), which alone makes one.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/colour_vision.h"
#include "platform/terminal/colour_policy.h"
#include "platform/terminal/decode.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/speaker.h"

namespace platform {

class TerminalBackend : public Backend {
public:
    // Takes the terminal, the colours sent as `seen` sees them; mouse reporting inside GNU
    // screen only with mouse_in_screen.
    bool start(vision::Kind seen, bool mouse_in_screen);
    void stop();

    void read_screen(std::uint8_t *img) override { std::memcpy(img, back, kScreenBytes); }
    void write_screen(const std::uint8_t *img) override { std::memcpy(back, img, kScreenBytes); }
    void set_cursor_pos(int col, int row) override {
        cursor.col = col;
        cursor.row = row;
    }
    void set_cursor_shape(std::uint8_t first, std::uint8_t) override { cursor.shape = cursor_shape_of(first); }
    int take_key() override;
    int peek_key() override;
    void sound(unsigned hz) override { term::sound(hz); }
    void nosound() override { term::sound(0); }
    void delay(unsigned ms) override {
        term::speaker_waits(ms);
        wait_for(ms, false);
    }
    unsigned delay_unless_key(unsigned ms) override {
        const unsigned waited = wait_for(ms, true);
        term::speaker_waits(waited);
        return waited;
    }
    Date today() override { return local_today(); }
    std::uint64_t free_memory() override;
    void editing_begins() override { editing = true; }

    std::string ended_why;  // why the backend ended the run itself, for standard error

private:
    void ask_terminal();
    void take_answers();
    bool answers_pending(std::uint64_t now) const;
    unsigned wait_for(unsigned ms, bool until_key);
    void flush();
    void wait_small();
    void wait_input(int timeout_ms);
    void handle_signals();
    void decode_input();
    void read_size();
    bool has_blink() const;
    int next_wake(std::uint64_t deadline) const;

    std::uint8_t back[kScreenBytes];  // what the program wrote; the terminal catches up on waits
    term::Cursor cursor;
    term::Shown shown;
    term::ColourSigns signs;
    term::Layout layout;
    term::Glyphs glyphs;
    int cols = kScreenWidth, rows = kScreenHeight;

    std::vector<std::uint8_t> input;    // bytes read and not decoded yet
    std::uint64_t escape_deadline = 0;  // when a pending incomplete sequence times out; 0 none
    std::deque<int> pending;            // decoded keys and mouse events, oldest first
    bool break_pending = false;         // Ctrl-C or SIGINT, for the next key wait
    term::Answers answers;              // what the terminal said in answer to the probe so far
    bool keyboard_pushed = false;       // the kitty keyboard protocol is in force
    bool mouse = false;                 // the terminal is asked to report the mouse
    bool mouse_in_gnu_screen = false;   // and so inside GNU screen too
    std::uint64_t probed_at = 0;        // when the probe was sent; 0: not sent
    std::uint64_t answered_at = 0;      // when the last answer came; 0: none yet
    bool editing = false;               // the program's editing has begun
    std::string out;
    std::uint64_t memory = 0, memory_read_at = 0;  // the free-memory figure, and when it was read

    // What the last frame was made of, so that a flush with nothing new costs nothing.
    std::uint8_t flushed[kScreenBytes];
    term::Cursor flushed_cursor;
    bool flushed_blink = false;
    int view_from = 1;  // the screen row the terminal's top row shows (row_view)
};

}  // namespace platform
