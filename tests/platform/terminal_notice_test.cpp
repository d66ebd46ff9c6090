// The readings of the terminal backend that need no terminal: the notice of a terminal too
// small for the screen, the rows a terminal of fewer rows shows, and the free memory from the
// kernel's figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/meminfo.h"
#include "platform/terminal/row_view.h"
#include "platform/terminal/small_notice.h"
#include "support/screen.h"

namespace {

// The notice's lines as the terminal shows them, from the top row.
TEST(SmallNotice, CutAtBlanksToTheWidthAsManyLinesAsFit) {
    struct Case {
        int cols, rows;
        bool at_start;
        std::vector<std::string> lines;
    };
    // clang-format off
    const Case cases[] = {
        // A line that fills the width exactly stays whole (the last).
        {30, 24, true, {"vegu-colour needs at least 80",
                        "x 20; this terminal is 30 x",
                        "24. Make it bigger to go on,",
                        "or press q to leave. The 80 x",
                        "25 screen shows whole on 25",
                        "rows, and on 20 to 24 the rows",
                        "around what you work on. In",
                        "the editor, ? lists every key."}},
        // Three rows hold three lines; the rest of the text is left out.
        {40, 3, false, {"vegu-colour needs at least 80 x 20; this",
                        "terminal is 40 x 3. The run goes on once",
                        "it is 80 x 20 again; an Alt-X typed now"}},
        // A word longer than the width is cut where the width ends, at a line's start or later.
        {7, 10, true, {"vegu-co", "lour", "needs", "at", "least", "80 x", "20;", "this", "termina", "l is 7"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        std::string want = "\x1b[0m\x1b[?25l\x1b[2J";
        for (std::size_t i = 0; i < c.lines.size(); ++i) want += "\x1b[" + std::to_string(i + 1) + ";1H" + c.lines[i];
        EXPECT_EQ(term::small_notice(c.cols, c.rows, c.at_start), want) << c.cols << " x " << c.rows;
    }
}

// The screen row the view's top row shows, for the spans the user works on, most important first.
TEST(RowView, EachSpanInSightAsFarAsTheSpansBeforeItAllow) {
    struct Case {
        int rows;
        std::vector<platform::RowSpan> sight;
        int first;
        const char *what;
    };
    const Case cases[] = {
        {25, {{1, 1}}, 1, "a terminal of 25 rows shows them all"},
        {24, {}, 2, "no choice made: the bottom rows"},
        {24, {{18, 18}, {1, 11}, {24, 24}}, 1, "the entry's windows reach the top bar"},
        {20, {{18, 18}, {2, 24}, {24, 24}}, 5, "a span taller than the view: only its rows, then the info bar"},
        {20, {{24, 24}, {1, 3}}, 5, "out of reach after the marker: as near as it allows"},
        {20, {{1, 3}, {24, 24}}, 1, "the other way round"},
        {20, {{22, 22}, {25, 25}, {21, 23}, {17, 17}}, 6, "a cursor, an indicator, a box"},
        {20, {{1, 25}}, 6, "a span of the whole screen leaves the choice"},
        {20, {{0, 40}, {30, 31}, {4, 2}}, 6, "rows off the screen are taken as its edges; a span upside down is none"},
    };
    for (const Case &c : cases) EXPECT_EQ(term::view_first(c.rows, c.sight), c.first) << c.what;
}

TEST(AvailableMemory, MemAvailableRoundedDownToAWholeMiB) {
    struct Case {
        const char *meminfo;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"MemTotal:       16303692 kB\nMemFree:         1000000 kB\nMemAvailable:     424242 kB\nBuffers: 1 kB\n",
         414ull << 20},
        {"MemAvailable:       1024 kB\n", 1ull << 20},
        {"MemAvailable:       1023 kB\n", 0},
        // A kernel that gives no such figure.
        {"MemTotal:       16303692 kB\nMemFree:         1000000 kB\n", 0},
    };
    const vt::TempDir d;
    for (const Case &c : cases) {
        d.write("meminfo", c.meminfo);
        EXPECT_EQ(term::available_memory(d.file("meminfo").c_str()), c.bytes) << c.meminfo;
    }
    EXPECT_EQ(term::available_memory(d.file("none").c_str()), 0u) << "no file";
}

}  // namespace
