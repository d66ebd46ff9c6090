// The line editor: the field, its markers and scrolling, Insert and Replace, Tab, view mode,
// the mode indicator and the cursor, with keys from the virtual keyboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edline/edline.h"
#include "platform/cp866.h"
#include "platform/keys.h"
#include "render/key_list.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

// The field is column 2 of row 2 of a window over columns 10-49, rows 5-7.
constexpr int FieldX = 2;

// UTF-8 text as the code page 866 bytes the editor holds.
std::string to_866(const char *utf8) {
    // The loop header has no step of its own: next_utf8 takes i by reference and moves it past the
    // character it decodes, however many bytes that takes. Each character gives one byte here, so
    // the two-byte "Д" fills one place in the editor's string.
    std::string out;
    const std::size_t n = std::strlen(utf8);
    for (std::size_t i = 0; i < n;) out += char(cp866::from_unicode(cp866::next_utf8(utf8, n, i)));
    return out;
}

// What one EdLine call leaves behind, copied out so that it can be compared after the window is
// closed. text keeps the code page 866 bytes while field is UTF-8, so the two are checked against
// differently encoded strings.
struct Edited {
    int result;
    std::string text;   // the caller's string afterwards
    std::string field;  // the field as it shows, Vlen cells (UTF-8)
    int cursor;         // cell of the cursor in the field, from 0
    int shape;          // SetCursor mode of the field's window
};

// Plays one list of keys into one EdLine call and reports the outcome. The keys are queued before
// the call, which returns on Enter (1) or Esc (0), so a list has to end in one of the two. The
// window is filled with dots and added first, because the field is drawn into it.
Edited edit(vt::Machine &m, const char *text, int len, int vlen, int step, int vew, const char *typed) {
    std::vector<platform::ScriptKey> keys;
    std::string error;
    EXPECT_TRUE(render::parse_key_list(typed, keys, error)) << error;
    m.b.keys.assign(keys.begin(), keys.end());
    const int num = CreatWindow(10, 5, 49, 7, 0, 0, 0);
    SetWindow(num, 1, 1, 40, 3, '.', 7, 0);
    AddWindow(num);
    // The text may be longer than len, which is what the cutting case needs: with len 5 the buffer
    // has 22 bytes, and the 8 characters and their zero take 9. A case text may exceed len by at
    // most 16 characters, or the strcpy runs past the end.
    std::vector<char> buffer(std::size_t(len) + 1 + 16, 0);
    std::strcpy(buffer.data(), to_866(text).c_str());
    // The first 7, 0 colours the field; 73, 25 is the place of the mode indicator, column and row
    // counted from 1, and the second 7, 0 colours it. len limits the string and vlen the cells
    // drawn.
    const int r = EdLine(EditLine{std::int16_t(num), buffer.data(), FieldX, 2, std::int16_t(len), std::int16_t(vlen), 7, 0,
                                  73, 25, 7, 0, std::int16_t(vew), std::int16_t(step)});
    // Taken before CloseWindow, while the window still holds the field. cx counts the window's
    // columns from 1, so with FieldX 2 a cx of 6 is cell 4 of the field.
    Edited out{r, buffer.data(), vt::row_text(wnd_detail::cell(num, FieldX, 2), vlen), w[num].cx - FieldX, w[num].csize};
    // Keys typed behind the closing Enter or Esc, or an edit that ended too early, would leave
    // something in the queue.
    EXPECT_TRUE(m.b.keys.empty()) << "keys left over: " << typed;
    CloseWindow(num);
    return out;
}

// One edit and its outcome. A text shorter than len lets the cursor stand one place behind its
// last character; a text of len characters stops it on the last one. With len 5, End puts the
// cursor of "abc" in cell 3 and that of "abcde" in cell 4.
struct Case {
    const char *what;
    const char *text;
    int len, vlen, step, vew;
    const char *keys;
    int result;
    const char *out;    // the caller's string afterwards
    const char *field;  // the last drawing of the field
    int cursor, shape;
};

// Worked scrolling: End on the ten characters of "abcdefghij" puts the cursor at index 10, and
// with 5 cells the view starts at index 6. The cells would be "ghij ", and the left marker covers
// the g. Six times Left brings the cursor to index 4, which drags the start to 4 as well; the
// cursor's own cell shows its character, not a marker, hence "efgh►". Tab fills up to the next
// multiple of step: from index 5 with step 4 that is index 8, three blanks.
const Case cases[] = {
    {"a longer text shows its start and the right marker", "abcdefghij", 20, 5, 1, 0, "Enter", 1, "abcdefghij", "abcd►", 0,
     1},
    {"with one cell, the marker alone", "ab", 20, 1, 1, 0, "Enter", 1, "ab", "►", 0, 1},
    {"a character typed first replaces the text", "hello", 20, 8, 1, 0, "X Enter", 1, "X", "X       ", 1, 1},
    {"Left first keeps the text", "hello", 20, 8, 1, 0, "Left X Enter", 1, "Xhello", "Xhello  ", 1, 1},
    {"End on a full text stands on its last character", "abcde", 5, 8, 1, 0, "End Enter", 1, "abcde", "abcde   ", 4, 1},
    {"Right stops at the last character of a full text", "abcde", 5, 8, 1, 0, "Right Right Right Right Right Right Enter", 1,
     "abcde", "abcde   ", 4, 1},
    {"Insert into a full text drops the character", "abcde", 5, 8, 1, 0, "End X Home Y Enter", 1, "abcde", "abcde   ", 0, 1},
    {"Replace on a full text keeps the cursor on the last character", "abcde", 5, 8, 1, 0, "End Ins X Y Enter", 1, "abcdY",
     "abcdY   ", 4, 2},
    {"Replace behind the last character lengthens the text", "abc", 5, 8, 1, 0, "End Ins X Enter", 1, "abcX", "abcX    ", 4,
     2},
    {"Replace over characters", "abc", 5, 8, 1, 0, "Home Ins X Y Enter", 1, "XYc", "XYc     ", 2, 2},
    {"Ins twice is Insert again", "abc", 5, 8, 1, 0, "Home Ins Ins X Enter", 1, "Xabc", "Xabc    ", 1, 1},
    {"Tab with step 1 inserts one blank", "ab", 20, 8, 1, 0, "End Tab Enter", 1, "ab ", "ab      ", 3, 1},
    {"Tab with step 4 at index 5 inserts three blanks", "abcdefg", 20, 12, 4, 0,
     "Home Right Right Right Right Right Tab Enter", 1, "abcde   fg", "abcde   fg  ", 8, 1},
    {"Tab blanks that do not fit are dropped", "abcde", 6, 8, 4, 0, "End Tab Enter", 1, "abcde ", "abcde   ", 5, 1},
    {"Tab inserts in Replace mode too", "ab", 20, 8, 4, 0, "Home Ins Tab Enter", 1, "    ab", "    ab  ", 4, 2},
    {"Del under the cursor", "hello", 20, 8, 1, 0, "Home Del Enter", 1, "ello", "ello    ", 0, 1},
    {"Del behind the end does nothing but keeps the text", "hello", 20, 8, 1, 0, "End Del X Enter", 1, "helloX", "helloX  ",
     6, 1},
    {"Backspace", "hello", 20, 8, 1, 0, "End Backspace Backspace Enter", 1, "hel", "hel     ", 3, 1},
    {"Backspace at the start does nothing", "hello", 20, 8, 1, 0, "Backspace Enter", 1, "hello", "hello   ", 0, 1},
    {"right from the last cell shifts the view by one", "abcdefghij", 20, 5, 1, 0, "Right Right Right Right Right Enter", 1,
     "abcdefghij", "◄cdef", 4, 1},
    {"in the last cell no right marker", "abcdefghij", 20, 5, 1, 0, "Right Right Right Right Enter", 1, "abcdefghij",
     "abcde", 4, 1},
    {"back from the last cell, both markers", "abcdefghij", 20, 5, 1, 0, "Right Right Right Right Right Left Enter", 1,
     "abcdefghij", "◄cde►", 3, 1},
    {"in the first cell no left marker", "abcdefghij", 20, 5, 1, 0, "End Left Left Left Left Left Left Enter", 1,
     "abcdefghij", "efgh►", 0, 1},
    {"End scrolls the cursor into the last cell", "abcdefghij", 20, 5, 1, 0, "End Enter", 1, "abcdefghij", "◄hij ", 4, 1},
    {"Home scrolls back to the start", "abcdefghij", 20, 5, 1, 0, "End Home Enter", 1, "abcdefghij", "abcd►", 0, 1},
    {"typing past the field's edge scrolls", "", 20, 4, 1, 0, "a b c d e f Enter", 1, "abcdef", "◄ef ", 3, 1},
    {"a text longer than len is cut", "abcdefgh", 5, 8, 1, 0, "Left Enter", 1, "abcde", "abcde   ", 0, 1},
    {"code page 866 letters are typed characters", "", 20, 8, 1, 0, "Д а Enter", 1, "Да", "Да      ", 2, 1},
    {"Esc keeps the caller's string", "hello", 20, 8, 1, 0, "X Y Esc", 0, "hello", "XY      ", 2, 1},
    {"function keys and a break do nothing", "hello", 20, 8, 1, 0, "F1 Break Left X Enter", 1, "Xhello", "Xhello  ", 1, 1},
    {"view mode: only Left, Right, Home and End act", "hello world", 20, 5, 1, 1, "Ins Del Backspace Tab X End Enter", 1,
     "hello world", "◄rld ", 4, 1},
    {"view mode: Esc returns 0", "hello", 20, 8, 1, 1, "Right Esc", 0, "hello", "hello   ", 1, 1},
};

// The checks are EXPECTs, so one wrong case reports every value that differs and the later cases
// still run.
TEST(EdLine, Keys) {
    for (const Case &c : cases) {
        // A new machine for each case, so that no key or window of one case reaches the next.
        vt::Machine m;
        const Edited r = edit(m, c.text, c.len, c.vlen, c.step, c.vew, c.keys);
        // Only the returned string needs converting: the field was already turned into UTF-8 by
        // row_text.
        const std::string out = to_866(c.out);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.text, out) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
        EXPECT_EQ(r.cursor, c.cursor) << c.what;
        EXPECT_EQ(r.shape, c.shape) << c.what;
    }
}

// The comment field of a recording, 30 cells for up to 80 characters, holding a text one
// shorter than the field, as long as it, and one longer, with the cursor at its start (as the
// field opens, and after End Home) and behind its end: the right marker only while text lies
// beyond the last cell, the left one only while text lies before the first.
TEST(EdLine, ATextThatExactlyFillsTheFieldShowsNoMarker) {
    // 26 small letters and 3, 4 or 5 capitals. With 30 characters and room for 80, End stands
    // behind the text at index 30, so the view starts at index 1: the a is out of view, the left
    // marker covers the b and the last cell is blank. With room for just 30, End stops at index
    // 29, the view stays at 0 and no marker appears.
    const char *const t29 = "abcdefghijklmnopqrstuvwxyzABC", *const t30 = "abcdefghijklmnopqrstuvwxyzABCD",
                      *const t31 = "abcdefghijklmnopqrstuvwxyzABCDE";
    // clang-format off
    const Case filled[] = {
        {"29 characters, as the field opens", t29, 80, 30, 1, 0, "Enter",          1, t29, "abcdefghijklmnopqrstuvwxyzABC ", 0,  1},
        {"29 characters, End",                t29, 80, 30, 1, 0, "End Enter",      1, t29, "abcdefghijklmnopqrstuvwxyzABC ", 29, 1},
        {"29 characters, End Home",           t29, 80, 30, 1, 0, "End Home Enter", 1, t29, "abcdefghijklmnopqrstuvwxyzABC ", 0,  1},
        {"30 characters, as the field opens", t30, 80, 30, 1, 0, "Enter",          1, t30, "abcdefghijklmnopqrstuvwxyzABCD", 0,  1},
        {"30 characters, End",                t30, 80, 30, 1, 0, "End Enter",      1, t30, "◄cdefghijklmnopqrstuvwxyzABCD ", 29, 1},
        {"30 characters, End Home",           t30, 80, 30, 1, 0, "End Home Enter", 1, t30, "abcdefghijklmnopqrstuvwxyzABCD", 0,  1},
        {"30 of at most 30, End",             t30, 30, 30, 1, 0, "End Enter",      1, t30, "abcdefghijklmnopqrstuvwxyzABCD", 29, 1},
        {"30 of at most 30, End Home",        t30, 30, 30, 1, 0, "End Home Enter", 1, t30, "abcdefghijklmnopqrstuvwxyzABCD", 0,  1},
        {"31 characters, as the field opens", t31, 80, 30, 1, 0, "Enter",          1, t31, "abcdefghijklmnopqrstuvwxyzABC►", 0,  1},
        {"31 characters, End",                t31, 80, 30, 1, 0, "End Enter",      1, t31, "◄defghijklmnopqrstuvwxyzABCDE ", 29, 1},
        {"31 characters, End Home",           t31, 80, 30, 1, 0, "End Home Enter", 1, t31, "abcdefghijklmnopqrstuvwxyzABC►", 0,  1},
    };
    // clang-format on
    for (const Case &c : filled) {
        // Compared here is what the length of the text decides; the result and the cursor shape
        // are covered by the table above.
        vt::Machine m;
        const Edited r = edit(m, c.text, c.len, c.vlen, c.step, c.vew, c.keys);
        EXPECT_EQ(r.text, c.out) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
        EXPECT_EQ(r.cursor, c.cursor) << c.what;
    }
}

// The mode indicator as each composition showed it.
std::vector<std::string> indicator_states(vt::Machine &m, int vew, const char *typed) {
    std::vector<std::string> seen;
    // Called on the screen writes during the edit, so states that a later key overwrites are seen
    // too.
    m.b.on_screen_write = [&](const platform::VirtualBackend &b) {
        // Two bytes a cell: 24 full rows of 80 and 72 cells more lead to byte 3984, which is
        // column 73 of row 25, the place edit() passes to EdLine. Both have to change together.
        const std::string s = vt::row_text(b.screen + (24 * 80 + 72) * 2, 7);
        // Repeats in a row are dropped, so the result does not depend on how often the screen is
        // composed, only on the order of the changes.
        if (seen.empty() || seen.back() != s) seen.push_back(s);
    };
    edit(m, "", 20, 8, 1, vew, typed);
    // The callback refers to the local seen, so it has to be taken off the machine before this
    // function returns.
    m.b.on_screen_write = nullptr;
    return seen;
}

// The callers of EdLine see the indicator come up, follow Ins and stay on the screen after its
// window is gone.
TEST(EdLine, TheIndicatorShowsTheModeAndIsClosedAtTheEnd) {
    vt::Machine m;
    // The blank state comes from the screen as composed before the indicator is opened. Typing the
    // a changes nothing in these seven cells, so it adds no entry.
    EXPECT_EQ(indicator_states(m, 0, "Ins a Ins Enter"),
              (std::vector<std::string>{"       ", "Insert ", "Replace", "Insert "}));
    EXPECT_EQ(wnd_list[1], -1) << "the indicator window is closed";
    // The cells still read "Insert " although the window is closed: they change with the next
    // composition, which this test does not cause.
    EXPECT_TRUE(vt::screen_matches(m.b.screen, 73, 25, {{"Insert "}, {"ggggggg"}, {{'g', 0x07}}}))
        << "closing does not compose";
}

// Ins is typed here as well, yet the cells stay blank from the first composition to the last.
TEST(EdLine, ViewModeHasNoIndicator) {
    vt::Machine m;
    EXPECT_EQ(indicator_states(m, 1, "Ins Enter"), (std::vector<std::string>{"       "}));
}

// Uses a colour and a field place of its own, so that a field drawn in the window's colour or one
// cell off is noticed.
TEST(EdLine, TheFieldIsDrawnInItsColoursAndTheRestOfTheWindowIsLeftAlone) {
    vt::Machine m;
    m.b.keys = {{'a', false, false}, {keys::Enter, false, false}};
    // Columns 10 to 21 make a window 12 cells wide. The field takes cells 3 to 8, which leaves two
    // dots before it and four behind.
    const int num = CreatWindow(10, 5, 21, 7, 0, 0, 0);
    SetWindow(num, 1, 1, 12, 3, '.', 7, 0);
    AddWindow(num);
    // 20 characters, the len passed below, and the closing zero.
    char text[21] = "old";
    // Foreground 14 on background 1 gives the attribute 0x1E in the picture. The a is the first
    // key, so it replaces "old", and the five cells behind it must be blanked in the field's
    // colour.
    EXPECT_EQ(EdLine(EditLine{std::int16_t(num), text, 3, 2, 20, 6, 14, 1, 73, 25, 7, 0, 0, 1}), 1);
    // clang-format off
    EXPECT_TRUE(vt::window_matches(num, {
        {"............", "..a     ....", "............"},
        {"gggggggggggg", "ggffffffgggg", "gggggggggggg"},
        {{'g', 0x07}, {'f', 0x1E}}}));
    // clang-format on
    EXPECT_STREQ(text, "a");
}

}  // namespace
