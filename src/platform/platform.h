// The services the program takes from its machine: the text screen, the keyboard, the
// speaker, the clock, the calendar, the break key, free memory and the process exit.
// Window code includes this header and nothing else of the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Registers of a video BIOS call; only interrupt 0x10 function 1 (cursor shape) is known.
struct Regs {
    std::uint8_t ah = 0, al = 0, bh = 0, bl = 0, ch = 0, cl = 0, dh = 0, dl = 0;
};

// The calendar date as getdate reports it.
struct Date {
    int da_year = 0;
    int da_day = 0;  // 1-31
    int da_mon = 0;  // 1-12
};

// Text screen: copy a rectangle (columns 1-80, rows 1-25, both corners included) of 2-byte cells.
void gettext(int x0, int y0, int x1, int y1, std::uint8_t *img);
void puttext(int x0, int y0, int x1, int y1, const std::uint8_t *img);
void gotoxy(int col, int row);
void int86(int intno, const Regs &in, Regs &out);

// Keyboard. bioskey(0) waits for a key and takes it (a code of 0, as after Ctrl-Break, comes
// back as -1); bioskey(1) returns the waiting key's code without taking it, or 0; kbhit() is
// non-zero while a key is waiting.
int bioskey(int cmd);
int kbhit();

// Speaker and time.
void sound(unsigned hz);
void nosound();
void delay(unsigned ms);
void sleep(unsigned seconds);
// Waits ms milliseconds, or less: it returns as soon as a key is waiting (kbhit), which it
// leaves waiting. The same as delaying 1 ms at a time while no key waits, without waking for
// each of them. Returns the milliseconds waited.
unsigned delay_unless_key(unsigned ms);

void getdate(Date *d);

// The break-key handler: run at the next key wait after Ctrl-Break; a result of 0 ends the
// program, any other lets it go on.
void ctrlbrk(int (*handler)());

// A translation the program may put between the keyboard and everything that reads it: each
// key read, and each mouse event (platform/mouse.h), is handed to it, and the keys it puts into
// `into` are read in its place, in order (none: the key is dropped). bioskey and kbhit see only
// translated keys; a Break is never translated. Without one, every key is read as it comes and
// mouse events are dropped; so is a mouse event the translation puts into `into`.
using KeyTranslation = void (*)(int key, std::vector<int> &into);
void on_key_translation(KeyTranslation translate);
// While a text field reads keys they come as typed, untranslated: keys_as_typed(true) says so,
// keys_as_typed(false) ends it; each returns what was in force before.
bool keys_as_typed(bool as_typed);

// Screen rows first to last (1-25), both included.
struct RowSpan {
    int first, last;
};
// What the user works on now, for a terminal that shows fewer rows than the screen: the program
// installs it, and the backend asks it at each frame for such a terminal and keeps in sight as
// much of each span as it can, the first span most. Only which rows are shown follows it, never
// the screen. Without one, the bottom rows are shown.
using Sight = std::vector<RowSpan> (*)();
void on_sight(Sight sight);
std::vector<RowSpan> sight();

// The program's editing begins: from here on a run holds work of the user's. Before it, a
// terminal too small for the screen lets the user leave at once.
void editing_begins();

// Bytes of memory still free for allocation.
std::uint64_t coreleft();

// The program's word on what became of its files, for the entry point to print on standard
// error once the terminal is given back: the program installs it, the entry point asks it at
// the end of the run (on every way out but a signal). An empty text says nothing.
void on_report(std::string (*report)());
std::string report();

// Ends the program with an exit code. It unwinds to the entry point, which gives the machine
// back (the terminal, the speaker) and reports the code.
[[noreturn]] void exit(int code);

}  // namespace platform
