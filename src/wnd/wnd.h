// The window manager: a table of up to 100 text windows, each with a cell buffer of its own,
// a stacking order, shadows, frames, formatted output, moving, cursor shapes, and the
// composition of the listed windows into one screen image written to the screen in one piece.
//
// Screen columns 1-80, rows 1-25. Window coordinates count from 1 inside the window, (1, 1)
// being its top-left cell. A cell is two bytes, character (code page 866) then attribute
// gnd * 16 + col. Most operations return 1 for done and 0 for refused (window not open,
// rectangle off the screen, table full); those that return something else say so.
#pragma once

#include <cstdint>

#include "platform/cp866.h"
#include "platform/screen_size.h"
#include "platform/vga.h"

// The frame shapes (left edge, four corners, top and bottom edges, right edge) and rule shapes
// (start, middle, end) the system draws with.
inline const char *const DoubleFrame = "║╔═╗╚═╝║"_866;
inline const char *const SingleFrame = "│┌─┐└─┘│"_866;
inline const char *const AcrossDouble = "╟─╢"_866;    // a horizontal rule across a double frame
inline const char *const DownDouble = "╤│╧"_866;      // a vertical rule from double edge to edge
inline const char *const DownFromSingle = "┬│╧"_866;  // from a single rule to a double edge

// One window's record; window 0 is the DOS screen saved at start and has no rectangle.
struct wnd {
    int act;     // 1 while the slot holds an open window
    int x0, y0;  // screen column and row of the top-left cell
    int x1, y1;  // screen column and row of the bottom-right cell, included
    int shadow;  // shadow offset in cells, at most 3; below 1 draws none
    char scol;   // shadow foreground colour
    char sgnd;   // shadow background colour
    int cx, cy;  // cursor cell inside the window, from 1
    int csize;   // 0 no cursor, 1 low cursor, any other value high cursor
};

inline constexpr int kWindows = 100;

extern wnd w[kWindows];                   // the window records, by window number
extern std::uint8_t *wnd_mass[kWindows];  // each open window's cells, rows from the top
extern int wnd_list[kWindows];            // stacking order from the bottom; 0 first, ended by -1
extern std::uint8_t mapwnd[platform::kScreenCells];  // topmost listed window over each screen cell

// Window table and composition.
// Puts the window table back as the program finds it when loaded: no window open or listed,
// no DOS screen saved. The screen is not touched, so no backend need be selected.
void ResetWindows();
// Empties the table and saves the screen as it is now as window 0. Always returns 1.
int InitWindows();
// Puts the saved DOS screen back and frees every window's buffer. Always returns 1.
int CloseAllWindows();
// The new window's number 1-99, or 0 when the rectangle is off the screen or the table full.
int CreatWindow(int x0, int y0, int x1, int y1, int shd, char col, char gnd);
int CloseWindow(int num);
int SetWindow(int num, int x0, int y0, int x1, int y1, char symb, char col, char gnd);
int WString(int num, int x, int y, char col, char gnd, const char *str);
int AddWindow(int num);
// The stacking position the window was taken from, or 0 when it was not listed.
int RemoveWindow(int num);
// Composes the listed windows into one image and writes it to the screen in one piece (not
// while only window 0 is listed). Always returns 1.
int VewScreen();
// While held, VewScreen changes nothing, the screen and the cursor included: windows can be
// painted off the screen, to see what was painted, without the user seeing it.
extern bool CompositionHeld;
// What the screen shows at column col, row row since the last composition: the number of the
// topmost listed window whose body covers the cell or whose shadow falls on it (shadow then
// true), or 0 for none.
int ShownAt(int col, int row, bool &shadow);
// The cursor hidden, low or high: the BIOS call cannot refuse, so each always returns 1.
int NoneMode();
int LowMode();
int HighMode();

// Frames, shadows and formatted output.
int MakeFrame(int num, int x0, int y0, int x1, int y1, const char *shp, char col, char gnd);
int InsertLine(int num, int x0, int y0, int x1, int y1, const char *shp, char col, char gnd);
int SetShadow(int num, int val, char col, char gnd);
// Returns 0 always; the text is written where it fits.
int Wprintf(int num, int x, int y, char col, char gnd, const char *format, ...) __attribute__((format(printf, 6, 7)));
int Wputch(int num, char symb, char col, char gnd);
int WiString(int num, int x, int y, int len, const char *str);
// Return 0 always: the colours change where the cells lie inside the window.
int RedrawCell(int num, int x, int y, char col, char gnd);
int RedrawArray(int num, int x0, int y0, int x1, int y1, char col, char gnd);

// Stacking order and movement.
// The window taken off the top of the stacking order, or 0 when only window 0 is listed.
int SubWindow();
// The number of entries before the insertion, window 0 included; 0 when refused.
int InsertWindow(int num, int where);
int ReplaceWindow(int num, int where);
int ExchangeWindows(int num0, int num1);
int MoveWindow(int num, int x, int y);
int RollWindow(int num, int x0, int y0, int x1, int y1, int xn, int yn);

// Cursor and the saved DOS screen.
int SetCursor(int num, int x, int y, int mode);
int ViewDosScreen();
int SaveDosScreen();

// Helpers shared by the window manager's files.
namespace wnd_detail {
// True for a window 1-99 that is open: one that may be drawn into, listed or moved.
bool drawable(int num);
int width(int num);
int height(int num);
// The cell (x, y) of window num, or nullptr when it lies outside the window's buffer.
std::uint8_t *cell(int num, int x, int y);
inline std::uint8_t attr(char col, char gnd) {
    return vga::attribute(static_cast<unsigned char>(col), static_cast<unsigned char>(gnd));
}
// Writes one cell if it lies inside the window.
void put(int num, int x, int y, char symb, std::uint8_t attribute);
// How far window r's shadow falls right (dx) and down (dy), clipped at the screen's edges;
// both 0 for none.
void shadow_offsets(const wnd &r, int &dx, int &dy);
}  // namespace wnd_detail
