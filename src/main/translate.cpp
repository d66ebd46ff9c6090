#include "main/translate.h"

#include "common/colours.h"
#include "control/control.h"
#include "main/edit.h"
#include "main/history.h"
#include "main/key_sheet.h"
#include "paint/paint.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "wnd/wnd.h"

namespace {

using platform::Mouse;
using platform::MouseButton;
using platform::MouseKind;

// The button pressed and not let go yet: where, and whether the pointer has moved since.
struct Held {
    bool down = false;
    MouseButton button = MouseButton::Left;
    int col = 0, row = 0;        // where it was pressed
    int at_col = 0, at_row = 0;  // where the pointer is now
    bool moved = false;
    bool dragging = false;  // pressed on the raised window: the moves move it
    Waiting waiting = Waiting::Other;
};
Held held;

constexpr int kScanU = 0x16, kScanR = 0x13;

int digit(char32_t c) { return *keys::for_char(c); }

void repeat(std::vector<int> &into, int n, int key) {
    for (int k = 0; k < n; ++k) into.push_back(key);
}

// The shortest run of arrows, with the grid's wrap-around, from one grid cell to another.
void arrows(int fg, int bg, int to_fg, int to_bg, std::vector<int> &into) {
    const int right = ((to_fg - fg) % 16 + 16) % 16, down = ((to_bg - bg) % 8 + 8) % 8;
    if (right <= 8) repeat(into, right, keys::Right);
    else repeat(into, 16 - right, keys::Left);
    if (down <= 4) repeat(into, down, keys::Down);
    else repeat(into, 8 - down, keys::Up);
}

// The PgDn or PgUp that make entry `to` the current one.
void entries(int to, std::vector<int> &into) {
    if (to > CurrentEntry) repeat(into, to - CurrentEntry, keys::PgDn);
    else repeat(into, CurrentEntry - to, keys::PgUp);
}

// To the pair's entry, the marker to the pair, Enter. The marker starts where it stands in the
// current entry, and on the entry's pair in another.
void store(const StoredPair &p, std::vector<int> &into) {
    entries(p.entry, into);
    const bool here = p.entry == CurrentEntry;
    arrows(here ? MarkerFg : CM[p.entry] & 0x0F, here ? MarkerBg : GM[p.entry] & 0x07, p.col & 0x0F, p.gnd & 0x07, into);
    into.push_back(keys::Enter);
}

// A left click in the editing loop, on what the screen shows there.
void click(int col, int row, std::vector<int> &into) {
    bool shadow = false;
    if (SelW != 0 && ShownAt(col, row, shadow) == SelW && !shadow) {
        const int fg = col - w[SelW].x0, bg = row - w[SelW].y0;
        if (fg == MarkerFg && bg == MarkerBg) into.push_back(keys::Enter);
        else arrows(MarkerFg, MarkerBg, fg, bg, into);
        return;
    }
    const int entry = EntryAt(col, row);
    if (entry >= 0) entries(entry, into);
}

// A press: held until its release, a drag of the raised window when it lands on it.
void press(const Mouse &m, bool editing) {
    held = Held{true, m.button, m.col, m.row, m.col, m.row, false, false, NowWaiting};
    held.dragging = editing && m.button == MouseButton::Left && DemoWindowAt(m.col, m.row) == O_TOP && WP[O_TOP].sw == 1;
}

// Whether m belongs to the press held: the same button, in the same wait.
bool of_held(const Mouse &m) { return held.down && m.button == held.button && held.waiting == NowWaiting; }

// The pointer moved with the button held. The raised window follows it a cell at a time, as
// the digit keys move it.
void drag(const Mouse &m, std::vector<int> &into) {
    if (!of_held(m) || (m.col == held.at_col && m.row == held.at_row)) return;
    if (held.dragging) {
        const int right = m.col - held.at_col, down = m.row - held.at_row;
        repeat(into, right > 0 ? right : -right, digit(right > 0 ? U'6' : U'4'));
        repeat(into, down > 0 ? down : -down, digit(down > 0 ? U'2' : U'8'));
    }
    held.at_col = m.col;
    held.at_row = m.row;
    held.moved = true;
}

// The button let go. A click is a press and a release in one place, with no move between:
// in the editing loop a left click acts on what it lands on and a right click is Esc;
// elsewhere a left click is Enter.
void release(const Mouse &m, bool editing, std::vector<int> &into) {
    const bool clicked = of_held(m) && !held.moved && m.col == held.col && m.row == held.row;
    held.down = false;
    if (!clicked) return;
    if (m.button == MouseButton::Left && editing) click(m.col, m.row, into);
    else if (m.button == MouseButton::Left) into.push_back(keys::Enter);
    else if (m.button == MouseButton::Right && editing) into.push_back(keys::Esc);
}

void mouse(const Mouse &m, std::vector<int> &into) {
    const bool editing = NowWaiting == Waiting::Editing;
    switch (m.kind) {
    case MouseKind::WheelUp:
        if (editing) into.push_back(keys::PgUp);
        return;
    case MouseKind::WheelDown:
        if (editing) into.push_back(keys::PgDn);
        return;
    case MouseKind::Press: return press(m, editing);
    case MouseKind::Drag: return drag(m, into);
    case MouseKind::Release: return release(m, editing, into);
    }
}

}  // namespace

void TranslateKey(int key, std::vector<int> &into) {
    // During a playback the keyboard only stops it: its keys stand for themselves.
    if (mode == Mode::Playback) {
        if (!platform::mouse_of(key)) into.push_back(key);
        return;
    }
    if (const auto m = platform::mouse_of(key)) {
        mouse(*m, into);
        return;
    }
    if (NowWaiting == Waiting::Editing) {
        const int ch = key & 0xFF, scan = key >> 8 & 0xFF;
        // By the character alone: "?" is on another key in other layouts. The list stands for
        // no key: the editor goes on waiting.
        if (ch == '?') {
            KeySheet();
            return;
        }
        // By the key, whatever its letter in the layout; a letter, not Alt or Ctrl with it.
        // With nothing to undo or redo, the letter goes on as typed: the editing loop passes
        // over it, and a recording holds it as every key read.
        if (ch >= 0x20 && (scan == kScanU || scan == kScanR)) {
            if (const auto p = scan == kScanU ? TakeUndo() : TakeRedo()) {
                store(*p, into);
                return;
            }
        }
    }
    into.push_back(key);
}

void ResetTranslation() { held = Held{}; }
