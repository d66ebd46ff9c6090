// The two readings of the terminal backend that need no terminal: the notice of a terminal
// smaller than the screen, and the free memory from the kernel's figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/meminfo.h"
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
        // A line that fills the width exactly stays whole.
        {30, 24, true, {"vegu-colour needs 80 x 25;",
                        "this terminal is 30 x 24. Make",
                        "it bigger to go on, or press q",
                        "to leave."}},
        // Three rows hold three lines; the rest of the text is left out.
        {40, 3, false, {"vegu-colour needs 80 x 25; this terminal",
                        "is 40 x 3. The run goes on once it is 80",
                        "x 25 again; an Alt-X typed now asks then"}},
        // A word longer than the width is cut where the width ends, at a line's start or later.
        {7, 24, true, {"vegu-co", "lour", "needs", "80 x", "25;", "this", "termina", "l is 7", "x 24.", "Make it",
                       "bigger", "to go", "on, or", "press q", "to", "leave."}},
    };
    // clang-format on
    for (const Case &c : cases) {
        std::string want = "\x1b[0m\x1b[?25l\x1b[2J";
        for (std::size_t i = 0; i < c.lines.size(); ++i) want += "\x1b[" + std::to_string(i + 1) + ";1H" + c.lines[i];
        EXPECT_EQ(term::small_notice(c.cols, c.rows, c.at_start), want) << c.cols << " x " << c.rows;
    }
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
