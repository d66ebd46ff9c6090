// The line on standard error at the end of a run: what became of the user's files, and
// nothing when nothing is worth saying.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/screen.h"

namespace {

const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";

TEST(Report, SaysWhatBecameOfTheFiles) {
    struct Case {
        const char *what;
        std::vector<std::string> words;
        const char *keys;
        std::string report;  // the whole of standard error
    };
    const Case cases[] = {
        {"a run without files", {}, "Alt-X n", ""},
        {"a colour file with LF line ends", {}, "Alt-X n",
         "vegu-colour-render: vegu.col ignored (saved with Unix line ends, LF without CR): the built-in "
         "palette was shown\n"},
        {"a named colour file that is missing", {"missing.col"}, "Alt-X n",
         "vegu-colour-render: missing.col not read (No such file or directory): the built-in palette was shown\n"},
        {"a good colour file", {"good.col"}, "Alt-X n", ""},
        {"a recording", {"mode=make"}, "Right Alt-C h i Enter Alt-X n",
         "vegu-colour-render: 3 keys and 1 comment recorded into insdemo.ins\n"},
        {"no recording possible", {"mode=make"}, "x", "vegu-colour-render: insdemo.ins not created (Not a regular file)\n"},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        const std::string what = c.what;
        if (what == "a colour file with LF line ends")
            d.write("vegu.col", Header.substr(0, Header.size() - 2) + "\n" + "WHITE BLUE\r\n");
        d.write("good.col", Header + "WHITE BLUE\r\n");
        if (what == "no recording possible") {
            ASSERT_EQ(mkfifo(d.file("insdemo.ins").c_str(), 0600), 0);
        }
        std::vector<std::string> args{VEGU_RENDER_BINARY, "--dir", d.path(), "--type", c.keys, "--"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const vt::Render r = vt::run_process(args, vt::Capture::Err);
        EXPECT_EQ(r.output, c.report) << c.what;
    }
}

}  // namespace
