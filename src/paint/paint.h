// The demo screen: seventeen imitations of VEGU's windows, their registry, and the painters
// that paint each of them from the colour table.
#pragma once

// One demo window's descriptor.
struct AllWindows {
    int x0, y0, x1, y1;  // the window's present place on the screen, corners included
    int shd;             // shadow setting given to CreatWindow: 0 none, 1 one cell
    int sw;              // 1: movable (raised by SelObject, moved by the digit keys)
    int (*func)(int);    // the painter, given the window's registry index
    int cs[10];          // the colour entries the window uses, ended by -1
};

inline constexpr int kDemoWindows = 17;

extern AllWindows WP[kDemoWindows];  // the registry, by index; rectangles follow the moves
extern int W[kDemoWindows];          // the window number of each demo window
extern int O_TOP;                    // the index of the window the digit keys move

// Puts the registry back as the program starts: every window at its first place, O_TOP 16.
void ResetRegistry();

// True when entry ind is one of the entries demo window i uses.
bool WindowUses(int i, int ind);

// Building, repainting, raising and moving the demo windows.
int MakeAllWindows();
int CreatMain();
int Redraw(int ind);
int SelObject(int ind);
int WindowUp();
int WindowDown();
int WindowLeft();
int WindowRight();

// What the screen shows at column col, row row since the last composition, asked of the
// painters, not guessed from the colours (entries often share a pair): the registry index of
// the demo window whose body shows there, or -1; and the colour entry that painted the cell,
// 7 for a demo window's shadow, or -1 where no demo window shows.
int DemoWindowAt(int col, int row);
int EntryAt(int col, int row);

// The helpers the painters share; num is the registry index, the size comes from WP.
int SetWnd(int num, char sym, char col, char gnd);
int Frame(int num, const char *shp, char col, char gnd);
int Title(int num, char col, char gnd, const char *txt);
int Subscr(int num, char col, char gnd, const char *txt);

// The same in the colours of entry e, which a painter names once (PairOf(e) where a window
// call takes the pair); and a text at column x, row y of demo window num in entry e.
int SetWnd(int num, char sym, int e);
int Frame(int num, const char *shp, int e);
int Title(int num, int e, const char *txt);
int Subscr(int num, int e, const char *txt);
int Text(int num, int x, int y, int e, const char *txt);

// The painters, by registry index.
int Scr(int num);  // 0 screen background
int Hor(int num);  // 1 horizontal main menu
int Inp(int num);  // 2 input line
int Ver(int num);  // 3 pull-down menu
int Hot(int num);  // 4 hot-key bar
int Rep(int num);  // 5 insert/replace label
int War(int num);  // 6 mild warning
int Err(int num);  // 7 strict warning
int Fln(int num);  // 8 file-name prompt
int Dir(int num);  // 9 directory list
int Tst(int num);  // 10 test result label
int Inf(int num);  // 11 information panel
int Edt(int num);  // 12 editor
int Hlp(int num);  // 13 help window
int Stt(int num);  // 14 VEGU's selector window
int Prc(int num);  // 15 progress window
int Dif(int num);  // 16 comparison window
