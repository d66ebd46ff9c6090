// The program's spine: start-up, the command line, the single exit path, the break-key
// handler, and the report on the user's files at the end of the run.
#pragma once

#include <string>

#include "exch/exch.h"
#include "platform/colour_vision.h"

// The version of both programs.
extern const char *const Version;

// Runs the program on the backend already selected. Ends only through platform::exit.
int vegu_main(int argc, char **argv);

// The colour file the command line's words name, as the program reads them: one word that is
// not a mode word, or the first of two that end in one; null when they name none, or are a
// command line the program refuses.
const char *NamedColourFile(int argc, char **argv);

// Puts every table the program changes back as it is when the program is loaded, so that
// one process can run the program more than once.
void ResetProgramState();

[[noreturn]] void EOP();
int CtrlCatch();

// Puts the report's notes back as at start.
void ResetReport();

// The colour file the palette was loaded from, and whether the command line named it.
extern const char *ColourSource;
extern bool ColourNamed;
// Why the command line was refused, said at the end as the box said it; empty when it was not.
extern std::string WordsRefused;
// What became of vegu.col in this run: what the start found, and what the saves did.
extern FileReport RunFiles;
// The vision the terminal showed the colours as, set by the entry point for the whole run.
extern vision::Kind ShownVision;
// What became of the user's files, in one line; empty when nothing is worth saying.
std::string FilesReport(const FileReport &files);
