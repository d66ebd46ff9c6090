#include "main/main.h"

#include "common/colours.h"
#include "control/control.h"
#include "exch/exch.h"
#include "lable/lable.h"
#include "paint/paint.h"
#include "platform/cp866.h"
#include "platform/platform.h"
#include "table/table.h"
#include "wnd/wnd.h"

namespace {
const char *const TooManyWords = " Too Many Words on the Command Line. Hit Key to Exit. ";
const char *const WrongCommandLine = " Wrong Command Line. Hit Key to Exit. ";
const char *const SaveQuestion = " Do You Want to Save New Pallet? ( Y to Confirm ).";

// Compares two words without regard to the case of ASCII letters.
bool same_word(const char *a, const char *b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    return *a == *b;
}

// A message box on rows 12-14 in light grey on black that waits for one key.
int say(const char *txt) { return Say(12, 0, 7, 0, txt, 0, 0, 0, 0); }

// The palette from a colour file, noted for the report at the end of the run.
void load(const char *name, bool named) {
    ColourSource = name;
    ColourNamed = named;
    LoadColours(name);
}
}  // namespace

void ResetProgramState() {
    ResetColours();
    ResetRegistry();
    mode = 0;
    ColourSource = nullptr;
    ColourNamed = false;
    SaveAsked = false;
    if (hnd) std::fclose(hnd);  // left open by an earlier run that stopped mid-way
    hnd = nullptr;
    ControlOpened = false;
    RecordedKeys = RecordedComments = 0;
    ControlFault = 0;
}

int vegu_main(int argc, char **argv) {
    ResetProgramState();
    const int n = argc - 1;  // the words after the program's name

    // Keyboard mode until a mode word says otherwise.
    mode = 0;
    int res = 1;
    // Ctrl-Break only redraws the screen. What became of the files is said at the end.
    platform::ctrlbrk(CtrlCatch);
    platform::on_report(FilesReport);
    // The window table, with the DOS screen saved as window 0.
    InitWindows();
    // Three or more words: refused before the opening screen.
    if (n > 2) {
        say(TooManyWords);
        CloseAllWindows();
        platform::exit(1);
    }
    // The opening screen.
    Lable();
    // No words: the default colour file.
    if (n == 0) load(ColourFileName, false);
    // The last word may choose playback or recording.
    if (n > 0) {
        if (same_word(argv[n], "mode=demo")) {
            mode = 1;
            res = 0;
        }
        if (same_word(argv[n], "mode=make")) {
            mode = 2;
            res = 0;
        }
    }
    // One word that is not a mode word names the colour file.
    if (n == 1 && res == 1) load(argv[1], true);
    // Two words must end in a mode word.
    if (n == 2 && res == 1) {
        say(WrongCommandLine);
        CloseAllWindows();
        platform::exit(1);
    }
    // Of two words the first names the colour file.
    if (n == 2 && res == 0) load(argv[1], true);
    // The control file of the mode.
    InitControl();
    // The editing loop, which ends in the exit path.
    EditPallett();
    // Not reached: the editing loop leaves only through the exit path.
    EOP();
}

void EOP() {
    int code = 0;
    for (;;) {
        // The save question; its answer comes through the key source.
        const int key = say(SaveQuestion);
        // "Y" or "y" saves; every other key leaves the colour file alone. A palette that
        // could not be written is said so, and the question comes again: the user may have
        // made room or mended a permission meanwhile. Leaving without a save then ends the
        // run with exit code 1.
        int answer = key & 0xFF;
        if (answer >= 'a' && answer <= 'z') answer -= 'a' - 'A';
        if (answer != 'Y') break;
        SaveAsked = true;
        if (SaveColours() != 0) {
            code = 0;
            break;
        }
        say(SaveFault);
        code = 1;
    }
    // The closing screen.
    EndLable();
    // The DOS screen comes back.
    CloseAllWindows();
    // The control file is completed and closed; a recording that could not be is an error.
    if (CloseControl() == 0) code = 1;
    platform::exit(code);
}

int CtrlCatch() {
    // The cursor where the platform echoed the break key.
    platform::gotoxy(1, 1);
    // The screen painted over it.
    VewScreen();
    // The program goes on.
    return 1;
}
