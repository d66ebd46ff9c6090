// Which colour mode a terminal gets, and which characters it is sent REP for, from what the
// program knows of it.
#pragma once

#include "platform/terminal/decode.h"
#include "platform/terminal/sgr.h"
#include "platform/terminal/terminfo_db.h"

namespace term {

// What the program knows of the colours a terminal can show.
struct ColourSigns {
    const char *term = nullptr;       // TERM; null when not set
    const char *colorterm = nullptr;  // COLORTERM; null when not set
    bool in_screen = false;           // the program runs inside GNU screen (in_gnu_screen, or it says so)
    terminfo::Entry info;             // TERM's terminfo entry
    bool answered_direct = false;     // the terminal said, asked, that it keeps 24-bit colour
    bool in_tmux = false;             // the program runs inside tmux (TMUX, or it says so)
};

// Whether the program runs inside GNU screen, from STY, TERM and TMUX (each may be null): STY
// is set, or TERM is screen's own (screen, screen-256color, ...) outside tmux, as after ssh
// from inside screen, which passes no STY on.
bool in_gnu_screen(const char *sty, const char *term, const char *tmux);

// The colour mode for a terminal with these signs. Inside GNU screen, 24-bit colour only where
// TERM's terminfo entry says so: screen 4 turns its whole screen monochrome at a 24-bit colour,
// and it passes on the outer terminal's COLORTERM, and the outer terminal's answers to what it
// does not answer itself. Inside tmux, always: tmux takes 24-bit colour from any program and
// shows the nearest colour its own terminal has. Elsewhere 24-bit colour where the terminal
// says so (its answers to the probe, terminfo's RGB, Tc or setrgbf, or COLORTERM), or where its
// TERM names one that keeps 24-bit colour and cannot say so (st, alacritty). Otherwise as many
// colours as terminfo's "colors" says, and for a type terminfo does not know, 256 colours for
// an xterm or a name with 256 in it.
Colours colours_for(const ColourSigns &s);

// Whether to ask the terminal if it shows 24-bit colour: the signs do not say already, it is
// not the Linux console, and not GNU screen, for which the probe's colour is one too many.
bool worth_probing(const ColourSigns &s);

// The characters REP may repeat (ESC [ n b, the character before it n times more): none, the
// one-byte ones alone, or any.
enum class Repeat { None, Ascii, Every };

// What REP may repeat on a terminal, once its answers are in (the device attributes, asked
// last, have come): every character where it named itself as one whose REP does that; the
// one-byte ones alone in tmux, which repeats nothing after a character of more bytes; none in
// GNU screen, which has no REP, in mosh, which ignores it, and on every terminal not known.
// Terminfo's "rep" is never enough: mosh's TERM, xterm-256color, has it.
Repeat repeat_for(const ColourSigns &s, const Answers &a);

}  // namespace term
