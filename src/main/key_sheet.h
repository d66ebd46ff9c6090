// The list of every key in English, which "?" opens in the editing loop: the program's own
// help (F1) is in Russian and names only a few of them.
#pragma once

// Shows the list over the demo screen until a key or a click, which only closes it; then the
// screen is as it was. The key is read from the keyboard, never through the key source: the
// editor sees none of it, and a recording holds none of it.
void KeySheet();
