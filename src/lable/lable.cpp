#include "lable/lable.h"

int Lable() { return 0; }
int EndLable() { return 0; }
int MakeSound() { return 0; }
int ShortBeep() { return 0; }
