// Demo window painters; until they are written, each fills its window with blanks.
#include "common/colours.h"
#include "paint/paint.h"

int Inf(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Edt(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Hlp(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
