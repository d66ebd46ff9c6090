// The editing loop, the colour selector grid, the info bar and the help box.
#pragma once

extern int SelW;   // window number of the selector grid
extern int InfoW;  // window number of the info bar

// Where the editing loop stands while it waits for a key: the entry edited, and the grid cell
// the marker is on (foreground column 0-15, background row 0-7).
extern int CurrentEntry;
extern int MarkerFg, MarkerBg;

// What the program waits for now: a key of the editing loop, or any other key (a title
// screen, the help box, a message box, the save question).
enum class Waiting { Other, Editing };
extern Waiting NowWaiting;

// No grid, no info bar, nothing waited for, as at start.
void ResetEditor();

// Builds the demo screen with the grid and the info bar, then edits entry after entry until
// Alt-X, and returns: the exit path is the caller's.
void EditPallett();
// Edits one entry: the marker in the grid until Enter, Esc, PgUp, PgDn or Alt-X; returns that key.
int Control(int num);
int CreatSelector();
int Help();
