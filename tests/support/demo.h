// Test support for the demo windows: a palette in which every entry paints a different
// attribute, legends that name cells by colour entry, and one demo window painted alone.
#pragma once

#include <cstdint>
#include <map>

namespace vt {

// Gives entry i the pair i % 16 on i / 16, so that no two entries share an attribute and
// a cell's attribute tells which entry painted it.
void distinct_palette();

// A legend for vt::Picture from letters to colour entries, as attributes of the palette now.
std::map<char, std::uint8_t> entries(const std::map<char, int> &letters);

// For the life of the object: the registry as at start and the distinct palette; both are
// put back as at start afterwards.
struct DemoTables {
    DemoTables();
    ~DemoTables();
};

// Creates demo window `index` from the registry as the program does (shadow colours of
// entry 7), paints it with its painter and returns its window number; it is not listed.
int paint_demo_window(int index);

}  // namespace vt
