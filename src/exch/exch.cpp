#include "exch/exch.h"

int LoadColours(const char *) { return 0; }

int SaveColours() { return 0; }
