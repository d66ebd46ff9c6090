// Demo window painters; until they are written, each fills its window with blanks.
#include "common/colours.h"
#include "paint/paint.h"

int Stt(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Prc(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
int Dif(int num) { return SetWnd(num, ' ', CM[0], GM[0]); }
