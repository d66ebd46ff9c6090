#include "main/history.h"

#include <cstddef>
#include <vector>

#include "common/colours.h"

namespace {

// One stored pair: the entry, its pair before and after.
struct Change {
    int entry;
    char col0, gnd0, col1, gnd1;
};
std::vector<Change> history;
std::size_t done = 0;  // history[0, done) is in the table; the rest can be redone
int own_enters = 0;    // Enters sent for an undo or redo, not yet reported stored

}  // namespace

void NoteStored(int entry, char col, char gnd, bool enter) {
    if (enter && own_enters > 0) {
        --own_enters;
        return;
    }
    if (CM[entry] == col && GM[entry] == gnd) return;
    // A new change after undos: what was undone cannot be redone any more.
    history.resize(done);
    history.push_back({entry, col, gnd, CM[entry], GM[entry]});
    done = history.size();
}

std::optional<StoredPair> TakeUndo() {
    if (done == 0) return std::nullopt;
    const Change &c = history[--done];
    ++own_enters;
    return StoredPair{c.entry, c.col0, c.gnd0};
}

std::optional<StoredPair> TakeRedo() {
    if (done == history.size()) return std::nullopt;
    const Change &c = history[done++];
    ++own_enters;
    return StoredPair{c.entry, c.col1, c.gnd1};
}

void ResetHistory() {
    history.clear();
    done = 0;
    own_enters = 0;
}
