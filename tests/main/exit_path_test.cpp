// The exit path after a save that failed: the question comes again, "Y" tries again, and
// leaving without a save ends the run with exit code 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "main/main.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/runner.h"
#include "support/screen.h"

namespace {

const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";

TEST(ExitPath, AFailedSaveAsksAgain) {
    struct Case {
        const char *keys;
        int code;
        bool saved;
    };
    const Case cases[] = {
        {"Alt-X y x y", 0, true},       // the second try saves
        {"Alt-X y x n", 1, false},      // given up: the old file stays
        {"Alt-X y x Enter", 1, false},  // any key but Y gives up
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(d.path().c_str()), 0);
        d.write("vegu.col", Header + "RED BLUE ; old\r\n");
        platform::VirtualBackend v;
        std::vector<platform::ScriptKey> script;
        std::string error;
        ASSERT_TRUE(render::parse_key_list(c.keys, script, error)) << error;
        v.keys.assign(script.begin(), script.end());
        int questions = 0;
        v.on_screen_write = [&questions, was = false](const platform::VirtualBackend &b) mutable {
            const bool now = render::screen_text(b.screen).find("Do You Want to Save") != std::string::npos;
            if (now && !was) ++questions;
            was = now;
        };
        // The disk is full for the first try only.
        platform::fail_file_step(platform::FileStep::Write, ENOSPC, 100);
        const render::RunResult r = render::run_virtual(v, vegu_main, {});
        platform::clear_file_faults();
        ASSERT_EQ(chdir(here), 0);
        EXPECT_FALSE(r.stopped) << c.keys;
        EXPECT_EQ(r.code, c.code) << c.keys;
        EXPECT_TRUE(v.keys.empty()) << c.keys;
        EXPECT_EQ(questions, 2) << c.keys;
        EXPECT_EQ(d.read("vegu.col") != Header + "RED BLUE ; old\r\n", c.saved) << c.keys;
        EXPECT_EQ(d.exists("vegu.bak"), c.saved) << c.keys;
    }
}

}  // namespace
