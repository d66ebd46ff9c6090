// Recording and playback of control files: one line per key, "%04X\t%d\t;%s\r\n" of key code,
// delay and comment; and Bioskey, which takes each key from the source of the mode. The calls
// run one way: from here into the key source's state and handlers in control.cpp, never back.
#include <algorithm>
#include <cstdio>
#include <string>

#include "control/control.h"
#include "edline/edline.h"
#include "platform/files/line_files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "wnd/wnd.h"

namespace {

constexpr int KeyDelay = 500;  // playback's steady pace, whatever time the presenter took
constexpr int CommentDelay = 1;
constexpr std::size_t CommentRoom = 80;  // what the comment field takes
constexpr std::size_t MostShown = 78;    // the widest comment a box on the screen holds

// One line into the recording, whole and at once.
void WriteLine(int key, int delay, const char *comment) {
    if (!hnd) return;
    char line[CommentRoom + 16];
    const int n = std::snprintf(line, sizeof line, "%04X\t%d\t;%s\r\n", unsigned(key) & 0xFFFFu, delay, comment);
    const std::size_t len = n < 0 ? 0 : std::min(std::size_t(n), sizeof line - 1);
    if (const int err = platform::append_whole(hnd, line, len)) RecordingFailed(err);
    ++(key == keys::AltC ? RecordedComments : RecordedKeys);
}

// True when nothing more can be read from f.
bool AtEnd(std::FILE *f) {
    const int c = std::getc(f);
    if (c == EOF) return true;
    std::ungetc(c, f);
    return false;
}

// Waits ms milliseconds, or less when Alt-X waits on the keyboard: the look at the keyboard
// before the next line then stops the show, just as it would after the whole wait. Any other
// key is thrown away, so that it cannot hide an Alt-X typed after it.
void Wait(unsigned ms) {
    while (ms > 0) {
        ms -= std::min(ms, platform::delay_unless_key(ms));
        const int k = platform::bioskey(1);
        if (k == keys::AltX) return;
        if (k != 0) platform::bioskey(0);
    }
}

// The playback comment box: the comment framed at the top left for three seconds.
void ShowComment(std::string_view comment) {
    const std::string text(comment.substr(0, MostShown));
    const int L = int(text.size());
    // Columns 1 to L + 2 of rows 2-4.
    const int num = CreatWindow(1, 2, L + 2, 4, 0, 0, 0);
    // Blanks and the double frame.
    SetWindow(num, 1, 1, L + 2, 3, ' ', 7, 0);
    MakeFrame(num, 1, 1, L + 2, 3, DoubleFrame, 7, 0);
    // The comment fills the inner width.
    WString(num, 2, 2, 7, 0, text.c_str());
    // On top of everything.
    AddWindow(num);
    platform::sleep(3);
    // It stays on the screen until the next composition.
    CloseWindow(num);
}

}  // namespace

int MakeControlFile(int m) {
    // The key from the keyboard.
    const int c = platform::bioskey(m);
    // Alt-C: a comment line in its place.
    if (c == keys::AltC) {
        char comment[CommentRoom + 1] = "";
        // The comment box over columns 30-61, rows 21-23.
        const int num = CreatWindow(30, 21, 61, 23, 0, 0, 0);
        SetWindow(num, 1, 1, 32, 3, ' ', 7, 0);
        MakeFrame(num, 1, 1, 32, 3, DoubleFrame, 7, 0);
        AddWindow(num);
        // The field on the middle row, its indicator at column 73 of row 25. Its keys
        // come from the keyboard and are not recorded; Esc leaves the comment empty.
        EdLine(EditLine{.WNum = std::int16_t(num),
                        .InStr = comment,
                        .x = 2,
                        .y = 2,
                        .len = std::int16_t(CommentRoom),
                        .Vlen = 30,
                        .col = 7,
                        .gnd = 0,
                        .xr = 73,
                        .yr = 25,
                        .colr = 7,
                        .gndr = 0,
                        .vew = 0,
                        .step = 1});
        // Closed, but still seen until the next composition.
        CloseWindow(num);
        // The comment is recorded as a line of its own, under Alt-C's code.
        WriteLine(keys::AltC, CommentDelay, comment);
        // No part of the program acts on 0.
        return 0;
    }
    // An ordinary key.
    WriteLine(c, KeyDelay, "");
    return c;
}

int PlayControlFile() {
    for (;;) {
        // Without a control file, or at its end, the keyboard is handed back to the viewer,
        // who can go on or leave with Alt-X.
        if (!hnd || AtEnd(hnd)) return platform::bioskey(0);
        // A key typed on the keyboard: Alt-X stops the show, any other is thrown away.
        if (platform::bioskey(1) != 0 && platform::bioskey(0) == keys::AltX) {
            StopPlayback();
            return keys::AltX;
        }
        // The next line, cut at its CR and split at its ";".
        std::string line;
        bool cut = false;
        platform::read_line(hnd, line, cut);
        if (cut) platform::skip_line(hnd);
        const ControlLine c = ParseControlLine(line);
        // The comment, if any, for three seconds.
        if (!c.comment.empty()) ShowComment(c.comment);
        // A line without a key code is passed over; the next line is read in its place.
        if (!c.ok) continue;
        // The recorded pause, then the key.
        Wait(c.delay);
        return c.key;
    }
}

int Bioskey(int m) {
    switch (mode) {
    case Mode::Keyboard: return platform::bioskey(m);
    case Mode::Playback: return PlayControlFile();
    case Mode::Recording: return MakeControlFile(m);
    }
    return 0;
}
