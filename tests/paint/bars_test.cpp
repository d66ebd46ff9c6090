// The background, the menus and the bottom-line bars, each painted alone in a palette in which
// every entry has an attribute of its own, so that each cell names the entry that painted it.
#include <gtest/gtest.h>

#include "common/colours.h"
#include "paint/paint.h"
#include "support/demo.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

class Bars : public ::testing::Test {
protected:
    vt::DemoTables tables;
    vt::Machine m;
};

struct Case {
    int index;
    vt::Picture picture;
};

// o 0 screen; p 1 passive, a 2 active, c 3 closed text; f 4 frame; t 5 title; s 6 caption;
// k 8 hot key; n 9 its name; i 11 insert label; v 21 invalid label.
const std::map<char, int> letters = {{'o', 0}, {'p', 1}, {'a', 2}, {'c', 3},  {'f', 4}, {'t', 5},
                                     {'s', 6}, {'k', 8}, {'n', 9}, {'i', 11}, {'v', 21}};

// n copies of one row.
std::vector<std::string> rows(int n, const std::string &row) { return std::vector<std::string>(std::size_t(n), row); }

std::vector<Case> cases() {
    // clang-format off
    return {
        {0, {rows(23, "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒"),
             rows(23, "oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo")}},
        {1, {{"╔═══════════════════════════════════ Title ════════════════════════════════════╗",
          "║  Selected    Not Selected     Out of Reach                                   ║",
          "╚══════════════════════════════════════════════════════════════════════════════╝"},
            {"fffffffffffffffffffffffffffffffffffftttttttfffffffffffffffffffffffffffffffffffff",
          "fpaaaaaaaaaapppppppppppppppppppccccccccccccccppppppppppppppppppppppppppppppppppf",
          "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"}}},
        {3, {{"╔══════════════╗",
              "║ Selected     ║",
              "║ Not Selected ║",
              "║ Out of Reach ║",
              "║              ║",
              "║   Subscript  ║",
              "╚══════════════╝"},
             {"ffffffffffffffff",
              "faaaaaaaaaaaaaaf",
              "fppppppppppppppf",
              "fccccccccccccccf",
              "fppppppppppppppf",
              "fssssssssssssssf",
              "ffffffffffffffff"}}},
        {4, {{" F1    - Help                                                                   "},
            {"nkknnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"}}},
        {5, {{"Insert"}, {"iiiiii"}}},
        {10, {{"Invalid"}, {"vvvvvvv"}}},
    };
    // clang-format on
}

TEST_F(Bars, EachWindowReadsAsDrawn) {
    for (Case c : cases()) {
        c.picture.legend = vt::entries(letters);
        const int num = vt::paint_demo_window(c.index);
        EXPECT_TRUE(vt::window_matches(num, c.picture)) << "demo window " << c.index;
    }
}

// A painter repaints every cell of its window, so nothing of an earlier picture survives.
TEST_F(Bars, RepaintingLeavesNoTraceOfAnEarlierPicture) {
    for (Case c : cases()) {
        c.picture.legend = vt::entries(letters);
        const int num = vt::paint_demo_window(c.index);
        SetWindow(num, 1, 1, 80, 25, 'x', 15, 7);
        WP[c.index].func(c.index);
        EXPECT_TRUE(vt::window_matches(num, c.picture)) << "demo window " << c.index;
    }
}

// A moved window takes its size from the registry and paints the same picture at its new place.
TEST_F(Bars, AMovedMenuPaintsTheSamePicture) {
    Case ver = cases()[2];
    ASSERT_EQ(ver.index, 3);
    ver.picture.legend = vt::entries(letters);
    WP[3].x0 += 5;
    WP[3].x1 += 5;
    WP[3].y0 += 3;
    WP[3].y1 += 3;
    const int num = vt::paint_demo_window(3);
    EXPECT_EQ(w[num].x0, 7);
    EXPECT_EQ(w[num].y0, 7);
    EXPECT_TRUE(vt::window_matches(num, ver.picture));
}

}  // namespace
