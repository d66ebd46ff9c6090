// Keys typed that stand for other keys where the program waits. The translation sits between
// the keyboard and the key source, so that a recording holds only the keys the editor knows
// and replays the same without the keys that were translated.
#pragma once

#include <vector>

// What the program waits for now; the editing loop says so while it waits for its key.
enum class Waiting { Other, Editing };
extern Waiting NowWaiting;

// The keys that one key typed stands for, now: in the editing loop "?" is F1 (some terminals
// keep F1 for their own help). Every other key stands for itself.
void TranslateKey(int key, std::vector<int> &into);
