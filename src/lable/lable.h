// The opening and closing screens with their tune. Their colours are fixed, not the palette's,
// and they read the keyboard directly: the key that ends their wait is neither recorded nor
// replayed.
#pragma once

int Lable();
int EndLable();
int MakeSound();
int ShortBeep();
