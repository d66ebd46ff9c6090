// The line on standard error at the end of a run: what became of the user's files, and
// nothing when nothing is worth saying.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/screen.h"

namespace {

// Runs the headless renderer once for each row of a table and compares all it wrote to standard
// error with the line the row expects. A row's function first puts files into a fresh temporary
// directory, then the renderer starts there with the row's keys and command words. Rows share
// nothing but the constant texts, so their order does not matter. What the files hold after a run
// is not looked at here, only what is said about them.
const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";
// Built from Header, so it has to stay below it: globals in one source file are initialised from
// top to bottom.
const std::string Palette = Header + "WHITE BLUE\r\n";

TEST(Report, SaysWhatBecameOfTheFiles) {
    struct Case {
        const char *what;
        // Returns void because the ASSERT macros used in some of these functions need that; a
        // failed one leaves only the function, and the row's run still follows.
        std::function<void(const vt::TempDir &)> files;
        std::vector<std::string> words;
        const char *keys;
        std::string report;  // the whole of standard error
    };
    const auto none = [](const vt::TempDir &) {};
    const auto palette = [](const vt::TempDir &d) { d.write("vegu.col", Palette); };
    const Case cases[] = {
        {"a run without files", none, {}, "Alt-X n", ""},
        {"a good colour file, not saved", palette, {}, "Alt-X n", ""},
        {"a colour file with LF line ends",
         [](const vt::TempDir &d) { d.write("vegu.col", Header.substr(0, Header.size() - 2) + "\n" + "WHITE BLUE\r\n"); },
         {},
         "Alt-X n",
         "vegu.col ignored (saved with Unix line ends, LF without CR): the built-in palette was shown"},
        {"a named pipe as vegu.col",
         [](const vt::TempDir &d) { ASSERT_EQ(mkfifo(d.file("vegu.col").c_str(), 0600), 0); },
         {},
         "Alt-X n",
         "vegu.col ignored (a named pipe with nothing to read): the built-in palette was shown"},
        {"a named colour file that is missing",
         none,
         {"missing.col"},
         "Alt-X n",
         "missing.col not read (No such file or directory): the built-in palette was shown"},
        {"a first save", none, {}, "Alt-X y", "palette saved to vegu.col"},
        {"a save over an old palette", palette, {}, "Alt-X y", "palette saved to vegu.col, the old one kept as vegu.bak"},
        {"a save beside an older backup",
         [](const vt::TempDir &d) {
             d.write("vegu.col", Palette);
             d.write("vegu.bak", Palette);
         },
         {},
         "Alt-X y",
         "palette saved to vegu.col, vegu.bak left as it was"},
        {"a save through a link",
         [](const vt::TempDir &d) {
             // The link's target is relative, so it resolves inside the temporary directory; the
             // report names the link first and its target in brackets.
             d.write("real.col", Palette);
             ASSERT_EQ(symlink("real.col", d.file("vegu.col").c_str()), 0);
         },
         {},
         "Alt-X y",
         "palette saved to vegu.col (real.col), the old one kept as vegu.bak"},
        {"a save refused",
         [](const vt::TempDir &d) {
             d.write("vegu.col", Palette);
             // Read-only for everyone, so y fails; x then closes the box and n answers the
             // question that comes again.
             ASSERT_EQ(chmod(d.file("vegu.col").c_str(), 0444), 0);
         },
         {},
         "Alt-X y x n",
         "palette not saved to vegu.col: Permission denied"},
        {"a recording",
         none,
         {"mode=make"},
         "Right Alt-C h i Enter Alt-X n",
         "3 keys and 1 comment recorded into insdemo.ins"},
        {"a recording and a save",
         none,
         {"mode=make"},
         "Alt-X y",
         "palette saved to vegu.col; 2 keys recorded into insdemo.ins"},
        {"no recording possible",
         [](const vt::TempDir &d) { ASSERT_EQ(mkfifo(d.file("insdemo.ins").c_str(), 0600), 0); },
         {"mode=make"},
         "x",
         "insdemo.ins not created (Not a regular file)"},
        {"too many words",
         none,
         {"a", "b", "c"},
         "x",
         "too many words on the command line (3), at most a colour file and a mode word"},
        {"two words, the last no mode word",
         none,
         {"mode=make", "my.col"},
         "x",
         "wrong command line: of two words the last must be mode=make or mode=demo"},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        c.files(d);
        // Words before "--" are for the renderer, those after it for the program it runs.
        std::vector<std::string> args{VEGU_RENDER_BINARY, "--dir", d.path(), "--type", c.keys, "--"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const vt::Render r = vt::run_process(args, vt::Capture::Err);
        // The comparison is exact, so an extra line fails too: "palette saved to vegu.col" must
        // arrive as "vegu-colour-render: palette saved to vegu.col" and a newline, while an empty
        // report allows not even the prefix.
        EXPECT_EQ(r.output, c.report.empty() ? "" : "vegu-colour-render: " + c.report + "\n") << c.what;
    }
}

}  // namespace
