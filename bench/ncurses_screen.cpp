#include "ncurses_screen.h"

#include <clocale>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp866.h"

// Last: the curses macros (move, refresh, clear, ...) reach nothing after it.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace bench {

namespace {

// The pair of foreground 0-15 on background 0-7; pair 0 is the terminal's own colours.
short pair_of(int fg, int bg) { return short(1 + fg * 8 + bg); }

// The bytes a file gained since `taken`, which then covers them.
std::string take_new(std::FILE *f, off_t &taken) {
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0 || st.st_size <= taken) return {};
    std::string s(std::size_t(st.st_size - taken), '\0');
    const ssize_t n = ::pread(::fileno(f), s.data(), s.size(), taken);
    s.resize(n > 0 ? std::size_t(n) : 0);
    taken += off_t(s.size());
    return s;
}

// ncursesw writes characters beyond ASCII only in a UTF-8 locale: the character type is one
// while it draws, and the process's own comes back after.
class Utf8Locale {
public:
    Utf8Locale() : old_(std::setlocale(LC_CTYPE, nullptr)) { ok = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok;

private:
    std::string old_;
};

void draw(const Frame &f, bool blink_on, const wchar_t *chars) {
    for (int row = 0; row < 25; ++row) {
        cchar_t line[80];
        for (int col = 0; col < 80; ++col) {
            const std::size_t i = std::size_t(row * 80 + col);
            const term::Cell c = term::shown_cell(f.img[2 * i], f.img[2 * i + 1], blink_on);
            const wchar_t text[2] = {chars[c.ch], 0};
            setcchar(&line[col], text, A_NORMAL, pair_of(c.fg, c.bg), nullptr);
        }
        mvadd_wchnstr(row, 0, line, 80);
    }
    // The cursor: hidden, or placed and shown as a line (normal) or a block (very visible).
    if (f.cursor.shape == term::Shape::Hidden) {
        leaveok(stdscr, TRUE);
        curs_set(0);
    } else {
        leaveok(stdscr, FALSE);
        curs_set(f.cursor.shape == term::Shape::Low ? 1 : 2);
        wmove(stdscr, f.cursor.row - 1, f.cursor.col - 1);
    }
}

}  // namespace

NcursesRun draw_with_ncurses(const std::vector<Frame> &frames, bool blink_on, term::Colours mode, const char *terminal) {
    NcursesRun run;
    const Utf8Locale utf8;
    if (!utf8.ok) {
        run.error = "no C.UTF-8 locale for ncursesw";
        return run;
    }
    // Each code page 866 byte as the frame writer shows it in UTF-8.
    wchar_t chars[256];
    for (std::size_t b = 0; b < 256; ++b) {
        const std::string &g = utf8_glyphs()[b];
        std::size_t at = 0;
        chars[b] = wchar_t(cp866::next_utf8(g.data(), g.size(), at));
    }
    std::FILE *out = std::tmpfile();
    std::FILE *in = std::fopen("/dev/null", "r");
    if (!out || !in) {
        run.error = "no temporary file for ncurses' output";
        if (out) std::fclose(out);
        if (in) std::fclose(in);
        return run;
    }
    // Unbuffered, so that whatever ncurses writes through the stream lands in order with what
    // it writes to the descriptor itself.
    std::setvbuf(out, nullptr, _IONBF, 0);
    off_t taken = 0;
    // The size is set, not taken from LINES and COLUMNS of the environment or the database.
    use_env(FALSE);
    SCREEN *screen = newterm(terminal, out, in);
    if (!screen) {
        run.error = std::string("ncurses knows no terminal ") + terminal;
    } else {
        resizeterm(25, 80);
        start_color();
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 8; ++bg) {
                const int f = mode == term::Colours::X256 ? term::xterm256_of(fg) : term::ansi_of(fg);
                const int b = mode == term::Colours::X256 ? term::xterm256_of(bg) : term::ansi_of(bg);
                init_pair(pair_of(fg, bg), short(f), short(b));
            }
        run.setup = take_new(out, taken);
        for (const Frame &f : frames) {
            draw(f, blink_on, chars);
            refresh();
            run.frames.push_back(take_new(out, taken));
        }
        endwin();
        delscreen(screen);
    }
    std::fclose(in);
    std::fclose(out);
    return run;
}

}  // namespace bench
