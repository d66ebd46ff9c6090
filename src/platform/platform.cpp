#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/backend.h"
#include "platform/mouse.h"

namespace platform {

namespace {
Backend *backend = nullptr;            // the run's backend; set once by the entry point
int (*break_handler)() = nullptr;      // installed with ctrlbrk
KeyTranslation translation = nullptr;  // installed with on_key_translation
bool as_typed = false;                 // keys_as_typed: the translation is not asked
std::deque<int> translated;            // keys the translation gave and nobody has read yet
std::string (*reporter)() = nullptr;   // installed with on_report
Sight sighted = nullptr;               // installed with on_sight

bool valid_rect(int x0, int y0, int x1, int y1) {
    return 1 <= x0 && x0 <= x1 && x1 <= kScreenWidth && 1 <= y0 && y0 <= y1 && y1 <= kScreenHeight;
}
}  // namespace

void select_backend(Backend *b) {
    backend = b;
    break_handler = nullptr;
    translation = nullptr;
    as_typed = false;
    translated.clear();
    reporter = nullptr;
    sighted = nullptr;
}

CursorShape cursor_shape_of(std::uint8_t first) {
    if (first & 0x20) return CursorShape::Hidden;
    return first >= 6 ? CursorShape::Low : CursorShape::High;
}

void gettext(int x0, int y0, int x1, int y1, std::uint8_t *img) {
    if (!valid_rect(x0, y0, x1, y1)) return;
    std::uint8_t screen[kScreenBytes];
    backend->read_screen(screen);
    const int width = (x1 - x0 + 1) * 2;
    for (int y = y0; y <= y1; ++y)
        std::memcpy(img + (y - y0) * width, screen + ((y - 1) * kScreenWidth + (x0 - 1)) * 2, std::size_t(width));
}

void puttext(int x0, int y0, int x1, int y1, const std::uint8_t *img) {
    if (!valid_rect(x0, y0, x1, y1)) return;
    // The whole screen, as every composition writes it, goes to the backend as it is.
    if (x0 == 1 && y0 == 1 && x1 == kScreenWidth && y1 == kScreenHeight) {
        backend->write_screen(img);
        return;
    }
    std::uint8_t screen[kScreenBytes];
    backend->read_screen(screen);
    const int width = (x1 - x0 + 1) * 2;
    for (int y = y0; y <= y1; ++y)
        std::memcpy(screen + ((y - 1) * kScreenWidth + (x0 - 1)) * 2, img + (y - y0) * width, std::size_t(width));
    backend->write_screen(screen);
}

void gotoxy(int col, int row) {
    if (col < 1 || col > kScreenWidth || row < 1 || row > kScreenHeight) return;
    backend->set_cursor_pos(col, row);
}

void int86(int intno, const Regs &in, Regs &out) {
    out = in;
    if (intno == 0x10 && in.ah == 1) backend->set_cursor_shape(in.ch, in.cl);
}

namespace {
// Hands a key the backend gave to the translation; its keys wait to be read.
void translate(int key) {
    // A mouse event is for the translation alone.
    if (mouse_of(key) && (!translation || as_typed)) return;
    if (!translation || as_typed || key == kBreakKey) {
        translated.push_back(key);
        return;
    }
    std::vector<int> keys;
    translation(key, keys);
    // A mouse event handed on as it came stands for no key.
    for (const int k : keys)
        if (!mouse_of(k)) translated.push_back(k);
}

// The key waiting, translated, without taking it; 0 when none waits. A key the backend has
// waiting is taken from it (it comes at once) and translated, until one stands for a key.
int peek_translated() {
    while (translated.empty()) {
        if (backend->peek_key() == 0) return 0;
        translate(backend->take_key());
    }
    const int key = translated.front();
    // A waiting Break or a key of code 0 still counts as waiting.
    return key == kBreakKey || key == 0 ? -1 : key;
}

// Waits for a key, translated, and takes it.
int take_translated() {
    while (translated.empty()) translate(backend->take_key());
    const int key = translated.front();
    translated.pop_front();
    return key;
}
}  // namespace

void on_key_translation(KeyTranslation t) { translation = t; }

bool keys_as_typed(bool on) {
    const bool before = as_typed;
    as_typed = on;
    return before;
}

int bioskey(int cmd) {
    // Key codes are 16-bit: the code FFFF is the same key code as -1.
    if (cmd == 1) {
        const int key = peek_translated();
        return key == 0xFFFF ? -1 : key;
    }
    int key = take_translated();
    if (key == kBreakKey) {
        if (break_handler && break_handler() == 0) exit(1);
        return -1;
    }
    return key == 0 || key == 0xFFFF ? -1 : key;
}

int kbhit() { return peek_translated() != 0 ? 1 : 0; }

void sound(unsigned hz) { backend->sound(hz); }
void nosound() { backend->nosound(); }
void delay(unsigned ms) { backend->delay(ms); }
unsigned delay_unless_key(unsigned ms) {
    // A key the translation drops ends nothing: the wait goes on for the time that is left.
    unsigned left = ms;
    while (left > 0 && peek_translated() == 0) left -= std::min(left, backend->delay_unless_key(left));
    return ms - left;
}
void sleep(unsigned seconds) { backend->delay(seconds * 1000u); }

void getdate(Date *d) { *d = backend->today(); }

void ctrlbrk(int (*handler)()) { break_handler = handler; }

std::uint64_t coreleft() { return backend->free_memory(); }

void editing_begins() { backend->editing_begins(); }

void on_sight(Sight s) { sighted = s; }

std::vector<RowSpan> sight() { return sighted ? sighted() : std::vector<RowSpan>{}; }

void on_report(std::string (*report)()) { reporter = report; }

std::string report() { return reporter ? reporter() : std::string(); }

void exit(int code) { throw ExitRequest{code}; }

}  // namespace platform
