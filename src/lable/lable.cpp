#include "lable/lable.h"

#include "platform/cp866.h"
#include "platform/platform.h"
#include "wnd/wnd.h"

namespace {

// The bricks of neighbouring rows are offset by three columns.
const char *const RowA = "──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──"_866;
const char *const RowB = "──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──┴──┬──"_866;

// Each text fills the 22 inner columns of the 24-column title box exactly.
const char *const OpeningTexts[] = {
    "      VEGU V5.0       ", "  Colour Installation ", "  Palette Selection   ",
    "   for VEGU Windows   ", "   Press Any Key...   ",
};
const char *const ClosingText = "       The End.       ";

constexpr char White = 15, Black = 0, Red = 4;

// The tune: frequency in Hz and duration in ms, ended by a frequency of 0.
struct Tone {
    unsigned hz, ms;
};
constexpr Tone Tune[] = {{1000, 20}, {1300, 20}, {1000, 20}, {1700, 20}, {0, 0}};

// The whole screen of bricks, black on red, listed on top.
int Wall() {
    // A window on the whole screen, without shadow.
    const int num = CreatWindow(1, 1, 80, 25, 0, 0, 0);
    // Blanks, white on red.
    SetWindow(num, 1, 1, 80, 25, ' ', White, Red);
    // Row A on the odd rows, row B on the even ones, row A once more on row 25.
    for (int y = 1; y <= 23; y += 2) WString(num, 1, y, Black, Red, RowA);
    for (int y = 2; y <= 24; y += 2) WString(num, 1, y, Black, Red, RowB);
    WString(num, 1, 25, Black, Red, RowA);
    AddWindow(num);
    return num;
}

// A double-framed box of 24 columns and the given rows from screen row y0, white on red,
// its texts from row 2 (first) on, listed on top.
int TitleBox(int y0, int rows, int first, const char *const *texts, int n) {
    const int num = CreatWindow(29, y0, 52, y0 + rows - 1, 0, 0, 0);
    SetWindow(num, 1, 1, 24, rows, ' ', White, Red);
    MakeFrame(num, 1, 1, 24, rows, DoubleFrame, White, Red);
    for (int i = 0; i < n; ++i) WString(num, 2, first + i, White, Red, texts[i]);
    AddWindow(num);
    return num;
}

// About two seconds, or until a key is waiting; that one key is used up.
void Wait() {
    platform::delay_unless_key(2000);
    if (platform::kbhit()) platform::bioskey(0);
}

// One title screen. A key already waiting cuts the wait, never the tune. CloseWindow does not
// compose: the picture stays until the next composition.
void Screen(int y0, int rows, int first, const char *const *texts, int n) {
    const int wall = Wall();
    const int box = TitleBox(y0, rows, first, texts, n);
    MakeSound();
    Wait();
    CloseWindow(box);
    CloseWindow(wall);
}

}  // namespace

int Lable() {
    // The title box on rows 10-16 with its five texts.
    Screen(10, 7, 2, OpeningTexts, 5);
    return 0;
}

int EndLable() {
    // The same on rows 11-15, with the one text on the middle row.
    Screen(11, 5, 3, &ClosingText, 1);
    return 0;
}

int MakeSound() {
    // A moment of silence first.
    platform::delay(1);
    // The tones without a pause between them.
    const Tone *t = Tune;
    for (; t->hz != 0; ++t) {
        platform::sound(t->hz);
        platform::delay(t->ms);
    }
    // The end of the tune stops the speaker.
    platform::nosound();
    return 0;
}

int ShortBeep() {
    platform::delay(1);
    platform::sound(1000);
    platform::delay(20);
    platform::nosound();
    return 0;
}
