// The key source: every key that steers the editor comes through Bioskey, from the keyboard,
// from a control file that replays an earlier run, or from the keyboard while recording it.
#pragma once

#include <cstdio>
#include <string_view>

// Where the keys come from, as the command line's mode word chose.
enum class Mode {
    Keyboard,   // no mode word
    Playback,   // "mode=demo": from the control file
    Recording,  // "mode=make": from the keyboard, each one written into the control file
};
extern Mode mode;
extern std::FILE *hnd;  // the control file while it is open; null otherwise

inline const char *const ControlFileName = "insdemo.ins";

// Puts the key source back as at start: keyboard mode, no control file (one left open by a run
// that stopped midway is closed), no handlers, nothing recorded.
void ResetControl();

// The next key from the source of the mode: the keyboard's (bioskey(m)); in playback the
// control file's next key; while recording the keyboard's, written into the control file.
int Bioskey(int m);
// Opens the control file of the mode: for reading in playback mode, for writing in recording
// mode, nothing in keyboard mode. Returns 0 when it cannot be opened or created (ControlFault
// says why; the caller tells the user and decides how the run goes on), 1 otherwise.
int InitControl();
// Closes the control file; returns 0 when a recording could not be completed (ControlFault
// says why), 1 otherwise.
int CloseControl();

// What became of the control file, for the report at the end of the run.
extern bool ControlOpened;     // the control file of the mode was opened
extern long RecordedKeys;      // key lines written into the recording
extern long RecordedComments;  // comment lines written into it
extern int ControlFault;       // why the control file could not be opened, written or closed; 0

// The key source knows nothing of the program's exit path: the program installs what happens
// when the viewer stops a playback with Alt-X, and when a line of a recording cannot be
// written. Neither handler returns.
using StopHandler = void (*)();
using RecordFaultHandler = void (*)(int err);
void on_alt_x(StopHandler stop);
void on_record_fault(RecordFaultHandler handler);

// Alt-X typed during playback: the installed handler, which ends the run. Without one it
// returns, and the Alt-X is handed on as a key.
void StopPlayback();
// A line of the recording could not be written: ControlFault is set, the installed handler
// runs, and without one the run ends with exit code 1. A recording with a hole in it would
// replay other keys than were typed, so nothing more is recorded.
[[noreturn]] void RecordingFailed(int err);

// Recording and playback of control-file lines.
int MakeControlFile(int m);
int PlayControlFile();

// One control-file line, decoded. The line ends at its first CR or LF; the comment is what
// follows its first ";"; before that stand the key code in one to four hexadecimal digits of
// either case, one tab or comma, and the delay in decimal digits.
struct ControlLine {
    bool ok;                   // false when no key code can be read from the line
    int key;                   // 0-0xFFFE, or -1 for FFFF
    unsigned delay;            // milliseconds; 0 when none can be read
    std::string_view comment;  // empty when there is none
};
ControlLine ParseControlLine(std::string_view line);
