// The key source: every key that steers the editor comes through Bioskey, from the keyboard,
// from a control file that replays an earlier run, or from the keyboard while recording it.
#pragma once

#include <cstdio>
#include <string_view>

extern int mode;         // 0 keyboard, 1 playback ("mode=demo"), 2 recording ("mode=make")
extern std::FILE *hnd;   // the control file while it is open; null otherwise

inline const char *const ControlFileName = "insdemo.ins";

int Bioskey(int m);
int InitControl();
int CloseControl();

// Recording and playback of control-file lines.
int MakeControlFile(int m);
int PlayControlFile();

// One control-file line, decoded: the key code in hexadecimal digits of either case, one tab
// or comma, the delay in decimal digits, then ";" and the comment up to the line end.
struct ControlLine {
    bool ok;                   // false when no key code can be read from the line
    int key;                   // 0-0xFFFE, or -1 for FFFF
    unsigned delay;            // milliseconds; 0 when none can be read
    std::string_view comment;  // without ";" and the line end; empty when there is none
};
ControlLine ParseControlLine(std::string_view line);
