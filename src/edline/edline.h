// The line editor: one line of text edited in a field of a window the caller has opened and
// shown, with Insert and Replace modes, sideways scrolling and a mode indicator of its own.
// It reads the keyboard directly: its keys are neither recorded nor replayed.
#pragma once

#include <cstdint>

// The parameter block; EdLine takes a copy.
struct el {
    std::int16_t WNum;  // the window that holds the field, open and shown
    char *InStr;        // the text to start from; the result on Enter (room for len + NUL)
    std::int16_t x;     // column of the field's first cell inside WNum, from 1
    std::int16_t y;     // row of the field inside WNum, from 1
    std::int16_t len;   // most characters the text may hold; at least 1
    std::int16_t Vlen;  // width of the field in cells; at least 1
    char col, gnd;      // colours of the field
    std::int16_t xr;    // screen column of the mode indicator's first cell
    std::int16_t yr;    // screen row of the mode indicator
    char colr, gndr;    // colours of the mode indicator
    std::int16_t vew;   // 0: edit, with the indicator; any other value: view only
    std::int16_t step;  // tab step; at least 1
};
typedef struct el EditLine;

// Returns 1 when the user leaves with Enter, 0 with Esc. Only Enter in edit mode changes InStr.
int EdLine(EditLine s);
