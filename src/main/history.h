// The history of undo and redo: the pairs the editing loop stored in this run, in order, and
// how many of them are in the table now. The editing loop tells it what Enter and Esc stored;
// the key translation takes from it what U and R put back.
#pragma once

#include <optional>

// An entry and the pair an undo or a redo gives it.
struct StoredPair {
    int entry;
    char col, gnd;
};

// The editing loop's word after an Enter or an Esc ending the edit of `entry`, whose pair was
// (col, gnd) before and is in the table now: a change goes on the history, and what was undone
// before it cannot be redone any more.
void NoteStored(int entry, char col, char gnd, bool enter);

// The pair that undoes the last change still in the table, or that redoes the last one undone;
// none when there is nothing to undo or redo. The caller stores it with one Enter, which
// NoteStored then takes for the history's own, not for a new change.
std::optional<StoredPair> TakeUndo();
std::optional<StoredPair> TakeRedo();

// No history, as at start.
void ResetHistory();
