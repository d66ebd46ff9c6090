// Test support: a terminal emulator (libvterm) that reads what the terminal backend writes,
// so that tests look at cells, colours and the cursor as a terminal shows them.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>

#include "platform/cp866.h"

namespace vt {

class Emulator {
public:
    // keeps_altscreen false: a terminal that keeps no alternate screen apart (GNU screen without
    // altscreen on), where switching to it changes nothing.
    Emulator(int rows, int cols, bool keeps_altscreen = true) : rows_(rows), cols_(cols) {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, keeps_altscreen ? 1 : 0);
        callbacks_.settermprop = &Emulator::on_prop;
        callbacks_.bell = &Emulator::on_bell;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_output_set_callback(vt_, &Emulator::on_output, this);
        fallbacks_.control = &Emulator::on_unknown_control;
        fallbacks_.csi = &Emulator::on_unknown_csi;
        fallbacks_.osc = &Emulator::on_unknown_osc;
        fallbacks_.dcs = &Emulator::on_unknown_dcs;
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // The bytes as they come from the terminal's reads. libvterm takes a UTF-8 character cut
    // between two writes as a broken one, so a character left incomplete at the end waits for
    // the rest of it.
    void feed(const std::string &bytes) {
        std::string in = held_ + bytes;
        if (ignores_rep) in = without_repeats(in);
        std::size_t whole = in.size();
        for (std::size_t back = 1; back <= 3 && back <= in.size(); ++back) {
            const unsigned char b = static_cast<unsigned char>(in[in.size() - back]);
            if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (length > back) whole = in.size() - back;
            break;
        }
        held_ = in.substr(whole);
        held_ += rep_held_;  // after the UTF-8 character cut off before it
        rep_held_.clear();
        vterm_input_write(vt_, in.data(), whole);
    }
    void resize(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
        vterm_set_size(vt_, rows, cols);
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // The character (0 for an empty cell), colours (0xRRGGBB) and blinking of cell (col, row),
    // 0-based.
    struct Cell {
        char32_t ch;
        std::uint32_t fg, bg;
        bool blink = false;
        bool operator==(const Cell &) const = default;
    };
    Cell cell(int col, int row) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return Cell{c.chars[0], rgb(c.fg), rgb(c.bg), c.attrs.blink != 0};
    }
    // Cell (col, row), 0-based, as libvterm holds it: its colours as sent (an index of the
    // sixteen, or the terminal's default) and its attributes.
    VTermScreenCell held_cell(int col, int row) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }
    // The text of one row, empty cells as blanks.
    std::string row_text(int row) const {
        std::string s;
        for (int col = 0; col < cols_; ++col) {
            char32_t ch = cell(col, row).ch;
            if (ch == 0) ch = U' ';
            cp866::append_utf8(s, ch);
        }
        return s;
    }
    VTermPos cursor() const {
        VTermPos p{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return p;
    }

    bool ignores_rep = false;  // REP (ESC [ n b) does nothing, as in mosh
    bool altscreen = false;
    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    int mouse = VTERM_PROP_MOUSE_NONE;  // the mouse reporting asked for: none, clicks, drags
    int bells = 0;
    std::string replies;  // what the terminal answers (device attributes and the like)
    std::string unknown;  // the controls and sequences it does not understand, one a line

private:
    // The bytes with every REP taken out; a sequence that may be one, cut off at the end, is
    // held back for the next bytes.
    std::string without_repeats(const std::string &in) {
        std::string out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '\x1b') {
                out += in[i];
                continue;
            }
            std::size_t k = i + 1;
            if (k < in.size() && in[k] == '[')
                for (++k; k < in.size() && in[k] >= '0' && in[k] <= '9';) ++k;
            if (k >= in.size()) {
                rep_held_ = in.substr(i);
                break;
            }
            if (in[k] == 'b' && in[i + 1] == '[') i = k;
            else out += in[i];
        }
        return out;
    }

    std::uint32_t rgb(VTermColor c) const {
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return std::uint32_t(c.rgb.red) << 16 | std::uint32_t(c.rgb.green) << 8 | c.rgb.blue;
    }
    static int on_prop(VTermProp prop, VTermValue *val, void *user) {
        auto *e = static_cast<Emulator *>(user);
        if (prop == VTERM_PROP_ALTSCREEN) e->altscreen = val->boolean;
        if (prop == VTERM_PROP_CURSORVISIBLE) e->cursor_visible = val->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) e->cursor_shape = val->number;
        if (prop == VTERM_PROP_MOUSE) e->mouse = val->number;
        return 1;
    }
    static int on_bell(void *user) {
        ++static_cast<Emulator *>(user)->bells;
        return 1;
    }
    static void on_output(const char *s, size_t len, void *user) { static_cast<Emulator *>(user)->replies.append(s, len); }
    static int on_unknown_control(unsigned char control, void *user) {
        static_cast<Emulator *>(user)->unknown += "control " + std::to_string(control) + "\n";
        return 1;
    }
    static int on_unknown_csi(const char *leader, const long args[], int argcount, const char *intermed, char command,
                              void *user) {
        std::string s = "CSI ";
        if (leader) s += leader;
        for (int k = 0; k < argcount; ++k) {
            if (k > 0) s += ';';
            if (!CSI_ARG_IS_MISSING(args[k])) s += std::to_string(CSI_ARG(args[k]));
        }
        if (intermed) s += intermed;
        s += command;
        static_cast<Emulator *>(user)->unknown += s + "\n";
        return 1;
    }
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
    // libvterm 0.2 on hands strings over in fragments, an OSC with its number apart.
    static int on_unknown_osc(int command, VTermStringFragment frag, void *user) {
        return on_fragment("string " + std::to_string(command) + ";", frag, user);
    }
    static int on_unknown_dcs(const char *command, size_t len, VTermStringFragment frag, void *user) {
        return on_fragment("string " + std::string(command, len), frag, user);
    }
    static int on_fragment(const std::string &head, VTermStringFragment frag, void *user) {
        auto *e = static_cast<Emulator *>(user);
        if (frag.initial) e->unknown += head;
        e->unknown.append(frag.str, frag.len);
        if (frag.final) e->unknown += "\n";
        return 1;
    }
    using Fallbacks = VTermStateFallbacks;
#else
    static int on_unknown_string(const char *command, size_t len, void *user) {
        static_cast<Emulator *>(user)->unknown += "string " + std::string(command, len) + "\n";
        return 1;
    }
    static int on_unknown_osc(const char *command, size_t len, void *user) { return on_unknown_string(command, len, user); }
    static int on_unknown_dcs(const char *command, size_t len, void *user) { return on_unknown_string(command, len, user); }
    using Fallbacks = VTermParserCallbacks;
#endif

    VTerm *vt_;
    std::string held_;      // the start of a UTF-8 character whose rest has not come yet
    std::string rep_held_;  // the start of a sequence that may be a REP, with ignores_rep
    VTermScreen *screen_;
    VTermScreenCallbacks callbacks_{};
    Fallbacks fallbacks_{};
    int rows_, cols_;
};

}  // namespace vt
