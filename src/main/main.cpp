#include "main/main.h"

#include "common/colours.h"
#include "control/control.h"
#include "exch/exch.h"
#include "lable/lable.h"
#include "main/edit.h"
#include "main/history.h"
#include "main/sight.h"
#include "main/translate.h"
#include "paint/paint.h"
#include "platform/ascii.h"
#include "platform/cp866.h"
#include "platform/files/file_errors.h"
#include "platform/files/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "table/table.h"
#include "wnd/wnd.h"

const char *const Version = VEGU_VERSION;

namespace {
const char *const TooManyWords = " Too Many Words on the Command Line. Hit Key to Exit. ";
const char *const WrongCommandLine = " Wrong Command Line. Hit Key to Exit. ";
const char *const SaveQuestion = " Do You Want to Save New Pallet? ( Y to Confirm ).";
const char *const CannotOpen = " Cannot Open Control File insdemo.ins. Hit Key to Continue. ";
const char *const CannotCreate = " Cannot Create Control File insdemo.ins. Hit Key to Exit. ";
const char *const NotWritten = " Control File insdemo.ins Not Written: ";
const char *const ReadUnsure = " Colour File Read While Another Run Saved It: It May Not Be Whole.";

// Every message box of the program: on rows 12-14, with no blank rows around its one line,
// light grey on black, without a shadow.
constexpr int MessageRow = 12, NoBlankRows = 0, NoShadow = 0;
constexpr char LightGrey = 7, Black = 0;

// A message box that waits for one key through the key source and returns it.
int say(const char *txt) { return Say(MessageRow, NoBlankRows, LightGrey, Black, txt, NoShadow, Black, Black, SayWaits); }

// A message box placed like the command-line errors, about the control file. Its key comes
// from the keyboard: there is no control file to record it into or to replay it from.
void tell(const char *txt) {
    const int num = Say(MessageRow, NoBlankRows, LightGrey, Black, txt, NoShadow, Black, Black, SayLeavesOpen);
    if (num == 0) return;
    platform::bioskey(0);
    CloseWindow(num);
}

// A line of the recording could not be written: the user is told why, and the run ends once
// the DOS screen is back.
void recording_failed(int err) {
    tell(platform::failure_line(NotWritten, err).c_str());
    CloseAllWindows();
    CloseControl();
    platform::exit(1);
}

// The box of a wait for another run's lock, while one is open; 0 when none is.
int WaitBox = 0;

// The line of that box: who holds the lock, where the system says.
std::string wait_line(const std::string &holder) {
    const std::string lead = " Another Run Is Saving Here", tail = ". Esc Stops the Wait.";
    if (holder.empty()) return lead + tail;
    const std::size_t room = 76 - lead.size() - tail.size() - 3;
    return lead + " (" + holder.substr(0, room) + ")" + tail;
}

// The start waits for another run's lock once: where the recovery's wait was given up, the
// load's that follows gives up without a second box, and says what it read may not be whole.
bool WaitGivenUp = false;

// A wait for another run's lock: a box says so, and who holds it, for as long as it lasts. Esc
// stops the wait; another key typed meanwhile stays for what reads keys next. The keys come
// from the keyboard: the wait is no part of a recording or of its playback.
bool lock_wait(const platform::LockWait &wait, platform::WaitPhase phase) {
    if (WaitGivenUp && phase != platform::WaitPhase::Ends) return false;
    if (phase == platform::WaitPhase::Ends) {
        if (WaitBox != 0) CloseWindow(WaitBox);
        WaitBox = 0;
        return true;
    }
    if (phase == platform::WaitPhase::Begins) {
        const std::string line = wait_line(wait.holder);
        WaitBox = Say(MessageRow, NoBlankRows, LightGrey, Black, line.c_str(), NoShadow, Black, Black, SayLeavesOpen);
    }
    if (platform::kbhit() == 0 || platform::bioskey(1) != keys::Esc) return true;
    platform::bioskey(0);
    return false;
}

// The mode a command line's last word chooses: playback or recording for a mode word, in
// either case, and otherwise the keyboard.
Mode mode_named(const char *word) {
    if (ascii::same_ignoring_case(word, "mode=demo")) return Mode::Playback;
    if (ascii::same_ignoring_case(word, "mode=make")) return Mode::Recording;
    return Mode::Keyboard;
}

// The palette from a colour file, noted for the report at the end of the run. One read while
// another run held the lock, after the wait was given up, may not be whole: a box says so.
void load(const char *name, bool named) {
    ColourSource = name;
    ColourNamed = named;
    LoadColours(name);
    if (LoadNote.unsure) tell(ReadUnsure);
}
}  // namespace

const char *NamedColourFile(int argc, char **argv) {
    const int n = argc - 1;
    if (n < 1 || n > 2) return nullptr;
    const bool mode_word = mode_named(argv[n]) != Mode::Keyboard;
    if (n == 1) return mode_word ? nullptr : argv[1];
    return mode_word ? argv[1] : nullptr;
}

void ResetProgramState() {
    ResetWindows();
    ResetColours();
    ResetRegistry();
    ResetEditor();
    ResetColourFile();
    ResetControl();
    ResetReport();
    ResetTranslation();
    ResetHistory();
}

int vegu_main(int argc, char **argv) {
    ResetProgramState();
    const int n = argc - 1;  // the words after the program's name

    // Keyboard mode until a mode word says otherwise.
    mode = Mode::Keyboard;
    int res = 1;
    // Ctrl-Break only redraws the screen. What became of the files is said at the end.
    platform::ctrlbrk(CtrlCatch);
    platform::on_key_translation(TranslateKey);
    platform::on_report([] { return FilesReport(RunFiles); });
    platform::on_sight(InSight);
    on_alt_x(EOP);
    on_record_fault(recording_failed);
    platform::on_lock_wait(lock_wait);
    // The window table, with the DOS screen saved as window 0: a wait for the lock is shown.
    InitWindows();
    // A save that a kill cut short is put right before anything reads vegu.col.
    WaitGivenUp = false;
    RunFiles.start = RecoverColourFile();
    WaitGivenUp = RunFiles.start.err == platform::kLockBusy;
    // What the start found of a save that did not finish is said before anything else.
    if (const std::string box = RecoveryBox(RunFiles.start); !box.empty()) tell(box.c_str());
    // Three or more words: refused before the opening screen.
    if (n > 2) {
        WordsRefused =
            "too many words on the command line (" + std::to_string(n) + "), at most a colour file and a mode word";
        say(TooManyWords);
        CloseAllWindows();
        platform::exit(1);
    }
    // The opening screen.
    Lable();
    // No words: the default colour file.
    if (n == 0) load(ColourFileName, false);
    // The last word may choose playback or recording.
    if (n > 0) mode = mode_named(argv[n]);
    if (mode != Mode::Keyboard) res = 0;
    // Two words must end in a mode word.
    if (n == 2 && res == 1) {
        WordsRefused = "wrong command line: of two words the last must be mode=make or mode=demo";
        say(WrongCommandLine);
        CloseAllWindows();
        platform::exit(1);
    }
    // The word that is not a mode word names the colour file.
    if (const char *name = NamedColourFile(argc, argv)) load(name, true);
    // The saves of the run wait for the lock again.
    WaitGivenUp = false;
    // The control file of the mode.
    if (InitControl() == 0) {
        // Playback without a control file has nothing to show: the save question of the exit
        // path then takes its answer from the keyboard. Recording without one could keep no
        // key, so the run ends before the editing loop.
        if (mode == Mode::Playback) {
            tell(CannotOpen);
            EOP();
        }
        tell(CannotCreate);
        CloseAllWindows();
        platform::exit(1);
    }
    // The editing loop until Alt-X, then the exit path.
    EditPallett();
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
        if (ascii::upper(key & 0xFF) != 'Y') break;
        if (SaveColours(RunFiles) != 0) {
            code = 0;
            break;
        }
        say(RunFiles.save_fault.c_str());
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
