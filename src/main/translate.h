// What the user's keys and mouse stand for where the program waits: a translation between the
// keyboard and the key source, into the keys the editor knows. A recording holds only those
// keys, and replays the same with no mouse and without the keys that were translated.
#pragma once

#include <vector>

// What the program waits for now: a key of the editing loop, or any other key (a title
// screen, the help box, a message box, the save question), which a left click answers as
// Enter. A text field takes keys as typed and sees no mouse.
enum class Waiting { Other, Editing };
extern Waiting NowWaiting;

// The keys that one key typed, or one mouse event, stands for now. In the editing loop:
//   "?" is F1 (some terminals keep F1 for their own help);
//   U undoes the last pair stored in this run and R redoes it (by scan code, either case),
//   as the keys that go to that entry, move the marker to the pair, and store it; with
//   nothing to undo or redo, the letter stands for itself;
//   a left click on a grid cell is the arrows that bring the marker there (Enter on the
//   marker itself); a left click on a demo window is the PgDn or PgUp that make the entry
//   that painted the clicked cell the current one; dragging the raised window is a digit key
//   for each cell moved; the wheel is PgDn and PgUp; a right click is Esc.
// Every other key stands for itself.
void TranslateKey(int key, std::vector<int> &into);

// The editor's word after an Enter or an Esc ending the edit of `entry`, whose pair was
// (col, gnd) before and is in the table now: a change goes on the history of undo and redo.
void NoteStored(int entry, char col, char gnd, bool enter);

// No history, no mouse button held, nothing waited for, as at start.
void ResetTranslation();
