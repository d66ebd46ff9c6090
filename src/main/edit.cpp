// The editing loop. Until the demo screen is built, it reads keys until Alt-X.
#include "control/control.h"
#include "main/main.h"
#include "platform/keys.h"

int SelW = 0;
int InfoW = 0;

void EditPallett() {
    while (Bioskey(0) != keys::AltX) {
    }
    EOP();
}

int Control(int) { return Bioskey(0); }
int CreatSelector() { return 0; }
int Help() { return 0; }
