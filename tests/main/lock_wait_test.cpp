// A run that waits for the lock another run holds: the box says so and names the holder, Esc
// stops the wait, and what was read or not saved meanwhile is said as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "commands/colour_commands.h"
#include "exch/colour_file_fixture.h"
#include "main/main.h"
#include "platform/files/dir_lock.h"
#include "platform/virtual/virtual_backend.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/runner.h"

namespace {

TEST(LockHolder, IsTheProcessListedAsHoldingTheDirectorysFlock) {
    const dev_t dev = makedev(0xfd, 0x01);
    const ino_t ino = 1234567;
    struct Case {
        const char *what;
        std::string locks;
        long pid;
    };
    const Case cases[] = {
        {"the holder", "1: FLOCK  ADVISORY  WRITE 4711 fd:01:1234567 0 EOF\n", 4711},
        {"among others",
         "1: POSIX  ADVISORY  WRITE 17 fd:01:1234567 0 EOF\n"
         "2: FLOCK  ADVISORY  READ  18 fd:01:7654321 0 EOF\n"
         "3: FLOCK  ADVISORY  WRITE 19 fd:01:1234567 0 EOF\n"
         "3: -> FLOCK  ADVISORY  WRITE 20 fd:01:1234567 0 EOF\n",
         19},
        {"a waiter only", "3: -> FLOCK  ADVISORY  WRITE 20 fd:01:1234567 0 EOF\n", 0},
        {"another device", "1: FLOCK  ADVISORY  WRITE 4711 fd:02:1234567 0 EOF\n", 0},
        {"an inode that starts the same", "1: FLOCK  ADVISORY  WRITE 4711 fd:01:12345678 0 EOF\n", 0},
        {"a process number that is none", "1: FLOCK  ADVISORY  WRITE 47x1 fd:01:1234567 0 EOF\n", 0},
        {"a line cut short", "1: FLOCK  ADVISORY  WRITE 4711", 0},
        {"nothing", "", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(platform::file_detail::lock_holder(c.locks, dev, ino), c.pid) << c.what;
}

// The name this process was started by, without its directory, as the box gives it.
std::string own_program() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all(std::istreambuf_iterator<char>(in), {});
    all = all.substr(0, all.find('\0'));
    return all.substr(all.rfind('/') + 1);
}

// A run on the virtual machine while this process holds the lock of its directory.
class LockHeld : public vt::InOwnDirectory {
protected:
    void SetUp() override {
        InOwnDirectory::SetUp();
        held = open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
    }
    void TearDown() override {
        // The run's watcher, or the test's, goes with the lock.
        platform::on_lock_wait(nullptr);
        close(held);
        InOwnDirectory::TearDown();
    }
    render::RunResult run(const char *keys) {
        std::vector<platform::ScriptKey> script;
        std::string error;
        EXPECT_TRUE(render::parse_key_list(keys, script, error)) << error;
        v.keys.assign(script.begin(), script.end());
        v.on_screen_write = [this](const platform::VirtualBackend &s) {
            const std::string text = render::screen_text(s.screen);
            const bool waiting = text.find("Another Run Is Saving Here") != std::string::npos;
            if (waiting && !wait_shown) ++waits_shown;
            wait_shown = waiting;
            for (const char *seen : {"Another Run Is Saving Here", "May Not Be Whole", "Not Written"}) {
                const std::size_t at = text.find(seen);
                if (at == std::string::npos || boxes.find(seen) != std::string::npos) continue;
                const std::size_t from = text.rfind('\n', at) + 1;
                boxes += text.substr(from, text.find('\n', at) + 1 - from);
            }
        };
        return render::run_virtual(v, vegu_main, {});
    }
    int held = -1;
    platform::VirtualBackend v;
    std::string boxes;  // each row of a box the run showed, once
    bool wait_shown = false;
    int waits_shown = 0;  // how often the wait's box came up
};

TEST_F(LockHeld, TheWaitIsShownWithItsHolderAndEscStopsIt) {
    // Esc, typed as the wait shows, stops the start's wait, and the load after the opening
    // screen waits no more; the save's wait is stopped too, and the save question, asked
    // again, is answered n. One box of each kind is shown.
    const render::RunResult r = run("+Esc +x Alt-X y +Esc x n");
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.code, 1);
    const std::string holder = own_program() + ", process " + std::to_string(getpid());
    EXPECT_NE(boxes.find("║ Another Run Is Saving Here (" + holder + "). Esc Stops the Wait. ║"), std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("║ New Pallet Not Written to vegu.col: Another run is saving there. ║"), std::string::npos)
        << boxes;
    EXPECT_EQ(r.report, "palette not saved to vegu.col: Another run is saving there");
    EXPECT_EQ(waits_shown, 2) << "once at the start, once for the save";
    EXPECT_TRUE(files().empty());
}

TEST_F(LockHeld, AFileReadWithoutTheLockIsSaidToBePerhapsTorn) {
    const std::string palette = "VEGU-V5.0 Colour Configuration File\r\nRED BLUE\r\n";
    dir.write("vegu.col", palette);
    // The start's wait stopped, the load's given up with it once the opening screen's key is
    // in; the box after the load takes a key.
    const render::RunResult r = run("+Esc +x x Alt-X n");
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(boxes.find("║ Colour File Read While Another Run Saved It: It May Not Be Whole. ║"), std::string::npos)
        << boxes;
    EXPECT_EQ(r.report, "vegu.col was read while another run was saving it: it may not be whole");
    EXPECT_EQ(dir.read("vegu.col"), palette);
}

// The commands that look wait as long as a save may take, without a box; where the wait is given
// up, each says that what it read may not be whole.
TEST_F(LockHeld, TheCommandsThatLookSayAFileReadWithoutTheLockMayNotBeWhole) {
    dir.write("vegu.col", "VEGU-V5.0 Colour Configuration File\r\nRED BLUE\r\n");
    platform::on_lock_wait([](const platform::LockWait &, platform::WaitPhase) { return false; });
    auto said = [](const std::function<void(std::FILE *)> &command) {
        char *text = nullptr;
        std::size_t size = 0;
        std::FILE *out = open_memstream(&text, &size);
        command(out);
        std::fclose(out);
        const std::string s(text, size);
        std::free(text);
        return s;
    };
    const std::string warning = "vegu.col was read while another run was saving it: it may not be whole";
    EXPECT_NE(said([](std::FILE *out) {
                  CheckCommand("vegu.col", out);
              }).find("read while another run was saving it: it may not be whole"),
              std::string::npos);
    EXPECT_NE(said([](std::FILE *out) { ListCommand("vegu.col", false, out); }).find(warning + "\n"), std::string::npos);
    std::FILE *null = std::fopen("/dev/null", "w");
    EXPECT_EQ(said([&](std::FILE *err) { DiffCommand("vegu.col", "vegu.col", null, err); }),
              "vegu-colour: " + warning + "\nvegu-colour: " + warning + "\n");
    std::fclose(null);
}

}  // namespace
