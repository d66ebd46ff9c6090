#include "main/translate.h"

#include "platform/keys.h"

Waiting NowWaiting = Waiting::Other;

void TranslateKey(int key, std::vector<int> &into) {
    // By the character alone: "?" is on another key in other layouts.
    if (NowWaiting == Waiting::Editing && (key & 0xFF) == '?') {
        into.push_back(keys::F1);
        return;
    }
    into.push_back(key);
}
