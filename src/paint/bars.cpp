// Demo window painters; until they are written, each fills its window with blanks.
#include "common/colours.h"
#include "paint/paint.h"

int Scr(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Hor(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Ver(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Hot(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Rep(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Tst(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
