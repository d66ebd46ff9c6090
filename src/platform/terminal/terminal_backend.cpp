#include "platform/terminal/terminal_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <span>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/files/write.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/meminfo.h"
#include "platform/terminal/row_view.h"
#include "platform/terminal/small_notice.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/tty.h"
#include "platform/vga.h"

namespace platform {

namespace {

constexpr unsigned kBlinkMs = 230;  // half a blink period
constexpr unsigned kEscapeMs = 25;  // how long a lone Esc waits for the rest of a sequence
// The longest round trip to the terminal that the program waits out: how long after the probe
// the answers may come, over a slow link, and an answer cut off by it waits for its rest.
constexpr unsigned kRoundTripMs = 3000;
// Once the device attributes have come, how long the end still reads answers that come after
// them, out of their order.
constexpr unsigned kStragglerMs = 100;

}  // namespace

bool TerminalBackend::start(vision::Kind seen, bool mouse_in_screen) {
    for (int i = 0; i < kScreenBytes; i += 2) {
        back[i] = 0x20;
        back[i + 1] = 0x07;
    }
    const char *term_name = std::getenv("TERM");
    const bool console = term::linux_console(term_name);
    signs = term::colour_signs();
    glyphs = term::glyphs_for(term::locale_codeset().c_str());
    layout.glyphs = &glyphs;

    // GNU screen holds a lone Esc back, while it reports the mouse, until the next key comes,
    // and passes both on in one read: there the mouse is reported only when asked for.
    mouse_in_gnu_screen = mouse_in_screen;
    mouse = !console && (!signs.in_screen || mouse_in_screen);
    if (!term::take_terminal(console, mouse)) return false;
    layout.vision = seen;
    take_answers();
    read_size();
    if (!console) ask_terminal();
    // A simulated vision is named in the title, which leaves the screen as the program draws
    // it; the title the terminal had is pushed, to come back at the end. The Linux console has
    // no title and would show the text.
    if (seen != vision::Kind::Normal && !console)
        term::show_title(std::string("vegu-colour: the colours as seen with ") + vision::condition(seen) + " (simulated)");
    return true;
}

// Asks the terminal whether it offers the kitty keyboard protocol and what it is (XTVERSION,
// the secondary device attributes), and, where the signs leave it open, whether it keeps 24-bit
// colour (XTGETTCAP of RGB and Tc; a 24-bit colour set and asked back with DECRQSS). The device
// attributes, which every terminal answers, come last. Nothing waits for the answers: the
// first frame goes out with what the environment and terminfo say, and the answers, whenever
// they come, go through the key decoder like everything else the terminal sends, so that keys
// typed meanwhile are kept.
void TerminalBackend::ask_terminal() {
    std::string probe = "\x1b[?u\x1b[>q";
    if (term::worth_probing(signs)) probe += "\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
    probe += "\x1b[>c\x1b[c";
    write_all(term::kOut, probe.data(), probe.size());
    probed_at = monotonic_ms();
}

// What the answers so far make of the terminal: its colours, what REP may repeat there (nothing
// before the answers are in), and, inside GNU screen, no erasing in colour (screen erases in
// the default colours unless told otherwise), whatever TERM's entry says. A change of colours
// draws the whole screen again.
void TerminalBackend::take_answers() {
    if (answers.tmux && !answers.gnu_screen) {
        signs.in_tmux = true;
        signs.in_screen = false;
    }
    if (answers.gnu_screen) {
        signs.in_screen = true;
        signs.in_tmux = false;
    }
    signs.answered_direct = answers.direct;
    const term::Colours colours = term::colours_for(signs);
    if (colours != layout.colours) shown.valid = false;
    layout.colours = colours;
    layout.repeat = term::repeat_for(signs, answers);
    layout.erase = signs.info.erase && !signs.in_screen;
    layout.shift = signs.info.shift;
    if (answers.gnu_screen && mouse && !mouse_in_gnu_screen) {
        term::stop_mouse_reporting();
        mouse = false;
    }
    if (answers.keyboard_flags && !keyboard_pushed) {
        term::push_keyboard_protocol();
        keyboard_pushed = true;
    }
}

// Whether the probe's answers may still be on their way: it was sent, and the device
// attributes asked last have not come, or came only a moment ago.
bool TerminalBackend::answers_pending(std::uint64_t now) const {
    if (!probed_at || now >= probed_at + kRoundTripMs) return false;
    return !answers.attributes || now < answered_at + kStragglerMs;
}

void TerminalBackend::stop() {
    // The last picture, unless that means waiting for a bigger terminal or the terminal is gone;
    // then what comes is read and dropped while the probe's answers may still be on their way,
    // so that none reaches the shell, keys typed meanwhile with them.
    try {
        if (cols >= kScreenWidth && rows >= term::kLeastRows) flush();
        for (std::uint64_t now = monotonic_ms(); answers_pending(now); now = monotonic_ms()) {
            const std::uint64_t until = answers.attributes ? answered_at + kStragglerMs : probed_at + kRoundTripMs;
            wait_input(next_wake(until));
        }
    } catch (const ExitRequest &) {}
    term::release_terminal();
    term::close_speaker();
}

void TerminalBackend::read_size() {
    winsize ws{};
    if (::ioctl(term::kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
    layout.cols = cols;
    layout.rows = rows;
    layout.left = cols > kScreenWidth ? (cols - kScreenWidth) / 2 : 0;
    layout.top = rows > kScreenHeight ? (rows - kScreenHeight) / 2 : 0;
    shown.valid = false;
}

void TerminalBackend::handle_signals() {
    const term::Signals got = term::take_signals();
    if (got.resized) read_size();
    if (got.interrupted) break_pending = true;
    if (got.resumed) {
        shown = term::Shown{};  // the terminal was someone else's meanwhile
        read_size();
    }
}

bool TerminalBackend::has_blink() const {
    for (int i = 1; i < kScreenBytes; i += 2)
        if (vga::blinks(back[i])) return true;
    return false;
}

// Milliseconds until the next thing the wait must act on: the deadline, the next blink
// step, the end of an incomplete sequence; -1 for none.
int TerminalBackend::next_wake(std::uint64_t deadline) const {
    const std::uint64_t now = monotonic_ms();
    std::uint64_t at = deadline;
    if (has_blink()) {
        const std::uint64_t step = (now / kBlinkMs + 1) * kBlinkMs;
        if (at == 0 || step < at) at = step;
    }
    if (escape_deadline && (at == 0 || escape_deadline < at)) at = escape_deadline;
    if (at == 0) return -1;
    return at > now ? int(at - now) : 0;
}

// The terminal is too small even for a view of the screen: a notice until it is big enough.
// Before the program's editing begins nothing can have been edited, so Esc, q, Alt-X or Ctrl-C
// end it at once (exit code 1).
// Later, the run waits for the size: an Alt-X typed at the notice is kept, so that the save
// question comes once the screen fits, and so is a break; the other keys and mouse events are
// dropped, as they answer nothing the user can see. Keys queued before stay.
void TerminalBackend::wait_small() {
    const std::size_t queued = pending.size();
    const bool at_start = !editing;
    bool notice_shown = false, alt_x = false;
    while (cols < kScreenWidth || rows < term::kLeastRows) {
        if (!notice_shown) {
            out = term::small_notice(cols, rows, at_start);
            write_all(term::kOut, out.data(), out.size());
            notice_shown = true;
        }
        const int old_cols = cols, old_rows = rows;
        wait_input(next_wake(0));
        bool leave = break_pending;
        for (std::size_t k = queued; k < pending.size(); ++k) {
            const int key = pending[k], sym = key & 0xFF;
            leave = leave || key == keys::Esc || key == keys::AltX || (key < 0x10000 && (sym == 'q' || sym == 'Q'));
            if (key == keys::AltX) alt_x = true;
        }
        if (at_start && leave) {
            ended_why = "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ", smaller than " +
                        std::to_string(kScreenWidth) + " x " + std::to_string(term::kLeastRows) +
                        "; ended before anything was edited";
            throw ExitRequest{1};
        }
        pending.resize(queued);
        if (cols != old_cols || rows != old_rows) notice_shown = false;
    }
    if (alt_x) pending.push_back(keys::AltX);
    // The notice cleared the screen. Bytes that are not a whole key yet go with the keys.
    shown = term::Shown{};
    input.clear();
    escape_deadline = 0;
}

void TerminalBackend::flush() {
    if (!term::terminal_taken()) return;
    if (cols < kScreenWidth || rows < term::kLeastRows) wait_small();
    const bool blink_on = (monotonic_ms() / kBlinkMs) % 2 == 0;
    // A terminal of fewer rows than the screen shows the rows around what the user works on.
    std::uint8_t view[kScreenBytes];
    const term::View v = term::view_of(back, cursor, rows, view);
    // Nothing new since the last frame: the terminal shows it all already.
    if (shown.valid && blink_on == flushed_blink && cursor.shape == flushed_cursor.shape &&
        cursor.col == flushed_cursor.col && cursor.row == flushed_cursor.row && v.first == view_from &&
        std::memcmp(back, flushed, kScreenBytes) == 0)
        return;
    view_from = v.first;
    out.clear();
    term::write_frame(out, shown, v.img, blink_on, v.cursor, layout);
    // The shape is put back at the end once the frame may have changed it, not before.
    if (shown.shape >= 0) term::cursor_shape_set();
    if (!out.empty()) write_all(term::kOut, out.data(), out.size());
    std::memcpy(flushed, back, kScreenBytes);
    flushed_cursor = cursor;
    flushed_blink = blink_on;
}

// Waits up to timeout_ms (-1: until something comes) for input or a signal, and takes in
// what came.
void TerminalBackend::wait_input(int timeout_ms) {
    pollfd pfd[2] = {{term::kIn, POLLIN, 0}, {term::wake_fd(), POLLIN, 0}};
    const int n = ::poll(pfd, 2, timeout_ms);
    if (n < 0 && errno != EINTR) throw ExitRequest{1};
    // The handlers write to the pipe: it is read only when they did.
    if (n < 0 || (n > 0 && (pfd[1].revents & POLLIN))) handle_signals();
    if (n > 0 && (pfd[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        std::uint8_t buf[4096];
        const ssize_t r = ::read(term::kIn, buf, sizeof buf);
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) {
            term::give_back_terminal();  // the terminal is gone: nothing more will come
            throw ExitRequest{1};
        }
        if (r > 0) input.insert(input.end(), buf, buf + r);
    }
    decode_input();
}

void TerminalBackend::decode_input() {
    std::size_t i = 0;
    bool answered = false;
    while (i < input.size()) {
        const bool timed_out = escape_deadline && monotonic_ms() >= escape_deadline;
        const auto rest = std::span(input).subspan(i);
        const auto d = term::decode_key(rest, timed_out);
        if (d.what == term::Decode::NeedMore) {
            // An answer cut off by the link waits for its rest as long as answers may come.
            const std::uint64_t now = monotonic_ms();
            const bool answering = answered_at != 0 && !answers.attributes;
            const bool answer = answers_pending(now) && term::may_be_answer(rest, answering);
            if (!escape_deadline) escape_deadline = answer ? probed_at + kRoundTripMs : now + kEscapeMs;
            break;
        }
        escape_deadline = 0;
        if (d.what == term::Decode::Key) {
            if (d.key == kBreakKey) break_pending = true;
            else if (d.key == term::kSuspendKey) term::suspend();
            else pending.push_back(d.key);
        } else if (d.what == term::Decode::Mouse) {
            if (const auto m = term::on_screen(d.mouse, layout.left, layout.top - (view_from - 1)))
                pending.push_back(mouse_code(*m));
        } else {
            term::take_answer(std::span(input).subspan(i, d.used), answers);
            answered = true;
            answered_at = monotonic_ms();
        }
        i += d.used;
    }
    input.erase(input.begin(), input.begin() + long(i));
    if (input.empty()) escape_deadline = 0;
    if (answered) take_answers();
}

int TerminalBackend::take_key() {
    for (;;) {
        flush();
        if (break_pending) {
            break_pending = false;
            return kBreakKey;
        }
        if (!pending.empty()) {
            const int k = pending.front();
            pending.pop_front();
            return k;
        }
        wait_input(next_wake(0));
    }
}

int TerminalBackend::peek_key() {
    flush();
    wait_input(0);
    return pending.empty() ? 0 : pending.front();
}

// Waits ms, the terminal kept up to date meanwhile (the blink, a resize, keys read and queued);
// with until_key, only until a key is queued. Returns the milliseconds waited.
unsigned TerminalBackend::wait_for(unsigned ms, bool until_key) {
    const std::uint64_t from = monotonic_ms(), until = from + ms;
    for (;;) {
        flush();
        const std::uint64_t now = monotonic_ms();
        if ((until_key && !pending.empty()) || now >= until) return unsigned(std::min(now, until) - from);
        wait_input(next_wake(until));
    }
}

// The memory available, in whole MiB (rounded down), read at most once a second: the figure
// changes on the screen only when memory really does, not by a few pages at every key.
std::uint64_t TerminalBackend::free_memory() {
    const std::uint64_t now = monotonic_ms();
    if (memory_read_at != 0 && now - memory_read_at < 1000) return memory;
    memory_read_at = now;
    return memory = term::available_memory();
}

}  // namespace platform
