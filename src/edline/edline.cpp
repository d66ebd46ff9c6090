#include "edline/edline.h"

#include <cstring>
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"
#include "wnd/wnd.h"

namespace {

constexpr char MoreRight = 0x10;  // last cell: the text goes on beyond the right edge
constexpr char MoreLeft = 0x11;   // first cell: text lies hidden beyond the left edge

const char *const InsertText = "Insert ";
const char *const ReplaceText = "Replace";

// The working state of one call.
struct Editor {
    EditLine s{};
    std::string Hline;  // the text being edited, at most len characters
    std::string Vline;  // what the field shows, at most Vlen characters
    int pnt = 0;        // cursor index in the text
    int pose = 0;       // index of the first character shown
    int vpose = 0;      // cell of the cursor in the field
    int repl = 0;       // 0 Insert, 1 Replace
    int shp = 1;        // cursor mode for SetCursor: 1 low (Insert), 2 high (Replace)
    int regen = 0;      // the field must be drawn again after the key
    int trigger = 0;    // 0 until the first cursor or editing key
    int ReplW = 0;      // the mode indicator's window

    int length() const { return int(Hline.size()); }

    // Fills the field with blanks, writes Vline from its first cell and composes the screen.
    void show() {
        SetWindow(s.WNum, s.x, s.y, s.x + s.Vlen - 1, s.y, ' ', s.col, s.gnd);
        WString(s.WNum, s.x, s.y, s.col, s.gnd, Vline.c_str());
        SetCursor(s.WNum, s.x + vpose, s.y, shp);
        VewScreen();
    }

    void redraw() {
        // The cursor never stands behind a full text.
        if (pnt == s.len) pnt = s.len - 1;
        // The view moves only as far as brings the cursor into the last or first cell.
        if (pnt - pose >= s.Vlen) pose = pnt - s.Vlen + 1;
        if (pnt < pose) pose = pnt;
        vpose = pnt - pose;
        // The text from pose on, at most Vlen characters.
        Vline = Hline.substr(std::size_t(pose), std::size_t(s.Vlen));
        // More text to the right, unless the cursor stands in the last cell.
        if (length() - pose > s.Vlen && vpose != s.Vlen - 1) Vline[std::size_t(s.Vlen - 1)] = MoreRight;
        // Hidden text to the left, unless the cursor stands in the first cell.
        if (pose > 0 && vpose != 0) Vline[0] = MoreLeft;
        show();
        regen = 0;
    }

    void insert(char symb) {
        Hline.insert(Hline.begin() + pnt, symb);
        ++pnt;
    }

    // A key from Left to Tab; false for any other key.
    bool edit_key(int c) {
        const bool view = s.vew != 0;
        switch (c) {
        case keys::Left:
            if (pnt > 0) {
                --pnt;
                regen = 1;
            }
            break;
        case keys::Home:
            if (pnt > 0) {
                pnt = 0;
                regen = 1;
            }
            break;
        case keys::Right:
            // In a full text the cursor goes no further than the last character.
            if (length() < s.len ? pnt < length() : pnt + 1 < length()) {
                ++pnt;
                regen = 1;
            }
            break;
        case keys::End: {
            const int target = length() < s.len ? length() : length() - 1;
            if (pnt != target) {
                pnt = target;
                regen = 1;
            }
            break;
        }
        case keys::Ins:
            if (view) return true;
            repl = !repl;
            shp = repl ? 2 : 1;
            WString(ReplW, 1, 1, s.colr, s.gndr, repl ? ReplaceText : InsertText);
            regen = 1;
            break;
        case keys::Del:
            if (view) return true;
            if (pnt < length()) {
                Hline.erase(std::size_t(pnt), 1);
                regen = 1;
            }
            break;
        case keys::Backspace:
            if (view) return true;
            if (pnt > 0) {
                Hline.erase(std::size_t(--pnt), 1);
                regen = 1;
            }
            break;
        case keys::Tab: {
            if (view) return true;
            // Tab inserts blanks in Replace mode too; those that do not fit are dropped.
            int cnt = s.step - pnt % s.step;
            while (length() < s.len && cnt > 0) {
                insert(' ');
                --cnt;
            }
            regen = 1;
            break;
        }
        default: return false;
        }
        trigger = 1;
        return true;
    }

    void typed(char symb) {
        // A character typed before any cursor or editing key replaces the whole text.
        if (trigger == 0) {
            Hline.clear();
            pnt = 0;
            trigger = 1;
        }
        if (repl) {
            // Over the character under the cursor, or added behind the last one.
            if (pnt < length()) Hline[std::size_t(pnt)] = symb;
            else Hline.push_back(symb);
            ++pnt;
            regen = 1;
        } else if (length() < s.len) {
            // Inserted; in a full text it is dropped.
            insert(symb);
            regen = 1;
        }
    }
};

}  // namespace

int EdLine(EditLine s) {
    Editor e;
    e.s = s;
    const bool edit = s.vew == 0;

    // The mode indicator, in edit mode only.
    if (edit) {
        e.ReplW = CreatWindow(s.xr, s.yr, s.xr + 6, s.yr, 0, 0, 0);
        SetWindow(e.ReplW, 1, 1, 7, 1, ' ', s.colr, s.gndr);
        WString(e.ReplW, 1, 1, s.colr, s.gndr, InsertText);
        AddWindow(e.ReplW);
    }
    // The caller's text, cut to len characters.
    e.Hline.assign(s.InStr, strnlen(s.InStr, std::size_t(s.len)));
    // The first Vlen characters, with the right marker when the text is longer.
    e.Vline = e.Hline.substr(0, std::size_t(s.Vlen));
    if (e.length() > s.Vlen) e.Vline[std::size_t(s.Vlen - 1)] = MoreRight;
    e.show();

    // The key loop, until Enter or Esc; codes are compared whole. A text field takes the keys
    // as typed: none stands for another here.
    const bool as_typed = platform::keys_as_typed(true);
    int c;
    do {
        c = platform::bioskey(0);
        const int symb = c & 0xFF;
        // -1 is no key typed (what is left after Ctrl-Break), not the character 0xFF.
        if (!e.edit_key(c) && edit && c != -1 && symb >= 0x20) e.typed(char(symb));
        if (e.regen) e.redraw();
    } while (c != keys::Enter && c != keys::Esc);
    platform::keys_as_typed(as_typed);

    // Enter hands the text back in edit mode; the mode indicator closes either way.
    const int result = c == keys::Enter ? 1 : 0;
    if (edit) {
        if (result == 1) std::strcpy(s.InStr, e.Hline.c_str());
        CloseWindow(e.ReplW);
    }
    return result;
}
