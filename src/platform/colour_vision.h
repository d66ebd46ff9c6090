// Colours as people see them: the WCAG 2 luminance and contrast of an sRGB colour, and the
// colour that a person with a colour-vision deficiency sees in its place. The terminal's frame
// writer, the pictures and the colour-file check all measure and simulate with these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vision {

// Normal colour vision, the three dichromacies (no L, M or S cones) and achromatopsia (no
// colour at all).
enum class Kind { Normal, Protan, Deutan, Tritan, Achromat };

// The kinds that are simulated, in the order they are named and listed.
inline constexpr std::array<Kind, 4> kSimulated = {Kind::Protan, Kind::Deutan, Kind::Tritan, Kind::Achromat};

// The word for a kind on the command line: "protan", "deutan", "tritan", "achromat"
// ("normal" for Normal).
const char *word(Kind k);
// The condition's name in a sentence: "protanopia", ..., "achromatopsia".
const char *condition(Kind k);
// The simulated kind a command-line word names; none for any other word.
std::optional<Kind> kind_named(std::string_view w);

// What a person with vision k sees of the sRGB colour rgb (0xRRGGBB), as an sRGB colour.
std::uint32_t seen(std::uint32_t rgb, Kind k);

// The sixteen colours of the text screen (vga::rgb) as vision k sees them.
std::array<std::uint32_t, 16> vga_seen(Kind k);

// WCAG 2 relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(std::uint32_t rgb);

// WCAG 2 contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05): 1 to 21.
double contrast(std::uint32_t a, std::uint32_t b);

}  // namespace vision
