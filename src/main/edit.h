// The editing loop, the colour selector grid, the info bar and the help box.
#pragma once

extern int SelW;   // window number of the selector grid
extern int InfoW;  // window number of the info bar

// Where the editing loop stands while it waits for a key: the entry edited, and the grid cell
// the marker is on (foreground column 0-15, background row 0-7).
extern int CurrentEntry;
extern int MarkerFg, MarkerBg;

// No grid and no info bar, as at start.
void ResetEditor();

// Builds the demo screen with the grid and the info bar, then edits entry after entry until
// Alt-X, which ends in the exit path.
[[noreturn]] void EditPallett();
// Edits one entry: the marker in the grid until Enter, Esc, PgUp, PgDn or Alt-X; returns that key.
int Control(int num);
int CreatSelector();
int Help();
