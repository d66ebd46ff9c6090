// Recording and playback of control files. Until they are written out, both hand on the
// keyboard's key.
#include "control/control.h"
#include "platform/platform.h"

int MakeControlFile(int m) { return platform::bioskey(m); }

int PlayControlFile() { return platform::bioskey(0); }
