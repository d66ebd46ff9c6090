// The runs of changed cells that the terminal's frames and the recordings write.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/changed_runs.h"

namespace {

using RowRun = std::tuple<int, int, int>;  // row, first column, end column

// The changed cells as a picture of one row: 'x' changed, '.' not; the rest of the screen is
// unchanged except where `also` says.
std::vector<RowRun> runs_of(const std::string &row0, int bridge, const std::set<int> &also = {}) {
    std::vector<RowRun> runs;
    const auto changed = [&](int cell) {
        return (cell < int(row0.size()) && row0[std::size_t(cell)] == 'x') || also.count(cell) > 0;
    };
    platform::for_each_changed_run(changed, bridge,
                                   [&](int row, int first, int end) { runs.emplace_back(row, first, end); });
    return runs;
}

TEST(ChangedRuns, GapsUpToTheBridgeJoinRunsAndRowsNever) {
    struct Case {
        const char *row0;
        int bridge;
        std::vector<RowRun> runs;
    };
    const Case cases[] = {
        {"", 0, {}},
        {"x", 0, {{0, 0, 1}}},
        {"..xxx..x", 0, {{0, 2, 5}, {0, 7, 8}}},
        {"..xxx..x", 1, {{0, 2, 5}, {0, 7, 8}}},
        {"..xxx..x", 2, {{0, 2, 8}}},
        {"x....x....x", 4, {{0, 0, 11}}},
        {"x.....x", 4, {{0, 0, 1}, {0, 6, 7}}},
        {"xx...x.....x", 3, {{0, 0, 6}, {0, 11, 12}}},
    };
    for (const Case &c : cases) EXPECT_EQ(runs_of(c.row0, c.bridge), c.runs) << "row: " << c.row0 << ", bridge " << c.bridge;

    // The last cell of a row and the first of the next are never one run, however wide the bridge.
    EXPECT_EQ(runs_of("", 10, {79, 80, 1999}), (std::vector<RowRun>{{0, 79, 80}, {1, 0, 1}, {24, 79, 80}}));
}

// A writer may mark the cells of a run as written while it writes them.
TEST(ChangedRuns, TheRunMayTakeItsCellsAsWritten) {
    std::vector<bool> differs(2000, false);
    for (int cell : {3, 4, 5, 9, 160}) differs[std::size_t(cell)] = true;
    std::vector<RowRun> runs;
    platform::for_each_changed_run([&](int cell) { return bool(differs[std::size_t(cell)]); }, 0,
                                   [&](int row, int first, int end) {
                                       runs.emplace_back(row, first, end);
                                       for (int col = first; col < end; ++col) differs[std::size_t(row * 80 + col)] = false;
                                   });
    EXPECT_EQ(runs, (std::vector<RowRun>{{0, 3, 6}, {0, 9, 10}, {2, 0, 1}}));
}

}  // namespace
