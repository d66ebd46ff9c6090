// What VEGU will make of a colour file, said line by line: the places where the reader ignores
// the file, or reads it otherwise than its author most likely meant, and the pairs that are
// hard to read on the screen.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/colour_vision.h"

enum class Level { Note, Warning, Error };

struct Finding {
    int line;  // the file's line, from 1; 0 for the file as a whole
    Level level;
    std::string text;  // names and comments in code page 866, as they stand in the file and the table
};

struct CheckResult {
    std::vector<Finding> findings;  // in the order of the lines
    int entries = 0;                // the entries the file fills
};

// Reads the named file with LoadColours, which leaves the palette it gives in the table, and
// says what the reading met. With visions, also where a pair of text that reads well falls
// below 3:1 as any of them sees it.
CheckResult CheckColourFile(const char *name, std::span<const vision::Kind> visions = {});
