// The test binary's entry point. Every test starts on the process as freshly loaded, whatever
// ran before it, so that the tests pass in any order and in one process (--gtest_shuffle).
#include <gtest/gtest.h>

#include "main/main.h"
#include "platform/backend.h"
#include "platform/files/file_faults.h"

namespace {

// Runs before each test's fixture is made, so that a fixture's own set-up still holds.
class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        // The machine: no backend selected (a test selects its own), no hook, no file fault
        // armed. The program's own reset leaves these alone: the program calls it on a
        // machine already chosen, after a test may have armed a fault for the run.
        platform::select_backend(nullptr);
        platform::clear_file_faults();
        ResetProgramState();
    }
};

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
