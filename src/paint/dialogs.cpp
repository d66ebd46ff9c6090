// Demo window painters; until they are written, each fills its window with blanks.
#include "common/colours.h"
#include "paint/paint.h"

int Inp(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int War(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Err(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Fln(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Dir(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
