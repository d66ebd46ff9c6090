// The opening and closing screens with their tune.
#pragma once

int Lable();
int EndLable();
int MakeSound();
int ShortBeep();
