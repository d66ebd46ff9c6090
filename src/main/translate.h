// What the user's keys and mouse stand for where the program waits: a translation between the
// keyboard and the key source, into the keys the editor knows. A recording holds only those
// keys, and replays the same with no mouse and without the keys that were translated.
#pragma once

#include <vector>

// The keys that one key typed, or one mouse event, stands for now, by what the program waits
// for (NowWaiting): where it waits for any key, a left click is Enter; a text field takes keys
// as typed and sees no mouse. In the editing loop:
//   "?" shows the list of every key in English (main/key_sheet) and stands for no key;
//   U undoes the last pair stored in this run and R redoes it (by scan code, either case),
//   as the keys that go to that entry, move the marker to the pair, and store it (the pairs
//   come from the history of undo and redo); with nothing to undo or redo, the letter stands
//   for itself;
//   a left click on a grid cell is the arrows that bring the marker there (Enter on the
//   marker itself); a left click on a demo window is the PgDn or PgUp that make the entry
//   that painted the clicked cell the current one; dragging the raised window is a digit key
//   for each cell moved; the wheel is PgDn and PgUp; a right click is Esc.
// Every other key stands for itself.
void TranslateKey(int key, std::vector<int> &into);

// No mouse button held, as at start.
void ResetTranslation();
