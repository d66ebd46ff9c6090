// The colour table: the palette the program edits, 40 entries of foreground, background and
// a fixed comment naming the element of VEGU's screen the entry paints. A cell painted in
// entry i gets the attribute GM[i] * 16 + CM[i].
#pragma once

#include <string>
#include <string_view>

inline constexpr int SIZE = 40;  // number of entries; every loop over the entries stops here

extern char CM[SIZE];                 // foreground of each entry, 0-15
extern char GM[SIZE];                 // background of each entry; 0-7, or 8-15 from a colour file
extern const char *const COMM[SIZE];  // comment of each entry, code page 866, from "; "
extern char Col;                      // foreground of the colour-file line read last
extern char Gnd;                      // background of the colour-file line read last

// A foreground and a background; PairOf(i) is entry i's, as the table holds it now.
struct Pair {
    char col, gnd;
};
inline Pair PairOf(int i) { return {CM[i], GM[i]}; }

// The comment of entry num without its leading "; ": the element of VEGU's screen it paints.
std::string_view EntryComment(int num);

// Whether VEGU shows text in entry num: true for every entry but those that paint no letter,
// the main screen's shading (0), the menu frame (4), the shadow (7), and the frame and fill of
// the file-name prompt (14) and of the selector (30).
bool ShownAsText(int num);

// The sixteen colour names, by colour number: "BLACK" ... "WHITE".
extern const char *const ColourNames[16];
// A pair as the messages name it: "YELLOW on BLUE".
std::string PairName(int fg, int bg);

// Puts the built-in palette back: the table as it stands when the program starts.
void ResetColours();
