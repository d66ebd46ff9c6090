// The program's spine: start-up, the command line, the single exit path and the break-key
// handler; and the editing loop with the colour selector.
#pragma once

#include <string>

// Runs the program on the backend already selected. Ends only through platform::exit.
int vegu_main(int argc, char **argv);

// Puts every table the program changes back as it is when the program is loaded, so that
// one process can run the program more than once.
void ResetProgramState();

[[noreturn]] void EOP();

// The colour file the palette was loaded from, and whether the command line named it.
extern const char *ColourSource;
extern bool ColourNamed;
// The save question was answered "Y" at least once: LastSave tells what became of it.
extern bool SaveAsked;
// What became of the user's files, in one line; empty when nothing is worth saying.
std::string FilesReport();
int CtrlCatch();

// The editing loop and the colour selector.
extern int SelW;   // window number of the selector grid
extern int InfoW;  // window number of the info bar
[[noreturn]] void EditPallett();
int Control(int num);
int CreatSelector();
int Help();
