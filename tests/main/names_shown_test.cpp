// File names reach the user's terminal escaped: a name can neither colour nor move it, and
// every report stays one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shown_name.h"
#include "support/screen.h"

namespace {

// A name with nothing to escape comes back bare, even with spaces or Cyrillic letters. One bad
// byte gets the whole name quoted in runs: printable text as '...', the rest as $'...' with \n, \t
// or three octal digits. A shell joins the adjacent runs back into one word, so "a\nb" becomes
// 'a', $'\n' and 'b' with nothing between them.
TEST(ShownName, ControlCharactersAndBytesThatAreNoUtf8AreQuotedAsAShellReadsThem) {
    struct Case {
        std::string name, shown;
    };
    // The C1 case is written as two literals because a hex escape takes every hex digit after it:
    // in one literal, the 2 of "2J" would become part of \x9b.
    const Case cases[] = {
        {"vegu.col", "vegu.col"},
        {"my colours.col", "my colours.col"},
        {"цвета.col", "цвета.col"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\x1b[31mred", "$'\\033''[31mred'"},
        {"tab\t", "'tab'$'\\t'"},
        {"it's\x7f", "'it'\\''s'$'\\177'"},
        {"\xff.col", "$'\\377''.col'"},  // no UTF-8
        {"\xc2\x9b"
         "2J",
         "$'\\302\\233''2J'"},  // a C1 control in UTF-8
        {"\xd1", "$'\\321'"},   // a character cut short
    };
    for (const Case &c : cases) EXPECT_EQ(platform::shown_name(c.name), c.shown) << vt::printable(c.name);
}

TEST(ShownName, TheCommandsAndTheLineOnStandardErrorShowNamesEscaped) {
    vt::TempDir d;
    const std::string name = "a\x1b[31mb\n.col";
    d.write(name, "VEGU-V5.0 Colour Configuration File\r\nWHITE BLUE ; x\r\n");
    const std::string shown = "'a'$'\\033''[31mb'$'\\n''.col'";
    // The directory, the program and the name arrive as $0, $1 and $2, so sh never parses the odd
    // bytes as script. The cd keeps the directory out of the name given, and so out of the
    // expected report.
    const vt::Render check = vt::run_process(
        {"sh", "-c", "cd \"$0\" && \"$1\" --check \"$2\"", d.path(), VEGU_TERMINAL_BINARY, name}, vt::Capture::Out);
    EXPECT_EQ(check.output.find('\x1b'), std::string::npos) << vt::printable(check.output);
    // The leading "\n" requires the report to start a line of its own, after at least one other
    // line.
    EXPECT_NE(check.output.find("\n" + shown + ": 1 entry,"), std::string::npos) << vt::printable(check.output);
    const vt::Render list = vt::run_process(
        {"sh", "-c", "cd \"$0\" && \"$1\" --list \"$2\"", d.path(), VEGU_TERMINAL_BINARY, name}, vt::Capture::Out);
    EXPECT_EQ(list.output.rfind(shown + ": 1 entry, 1-39 built in\n", 0), 0u) << vt::printable(list.output);
    // The compiler turns \x1b into a real escape byte inside the script text. The first file
    // exists, so only the second can fail.
    const vt::Render diff = vt::run_process(
        {"sh", "-c", "cd \"$0\" && \"$1\" --diff \"$2\" missing\x1b.col", d.path(), VEGU_TERMINAL_BINARY, name},
        vt::Capture::Err);
    EXPECT_EQ(diff.output, "vegu-colour: 'missing'$'\\033''.col' not read (No such file or directory)\n");
    const vt::Render run = vt::run_process(
        {VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "Alt-X n", "--", "no\nsuch.col"}, vt::Capture::Err);
    EXPECT_EQ(
        run.output,
        "vegu-colour-render: 'no'$'\\n''such.col' not read (No such file or directory): the built-in palette was shown\n");
}

TEST(ShownName, TheRunnersOwnMessagesShowNamesEscaped) {
    // A name that does not exist: no directory to enter, no file to read, none to write in it.
    vt::TempDir d;
    // The directory shares the first quoted run with "/no", which holds only while the temporary
    // path itself needs no escaping.
    const std::string odd = d.file("no\x1b[31m\nsuch"), shown = "'" + d.path() + "/no'$'\\033''[31m'$'\\n''such'";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // Cutting the last character of the shown name drops its closing quote, so "/s.raw" joins the
    // final run: 'such' becomes 'such/s.raw'.
    const Case cases[] = {
        {{"--dir", odd}, "vegu-colour-render: --dir: cannot enter " + shown + ": No such file or directory\n"},
        {{"--keys", odd},
         "vegu-colour-render: --keys " + shown + ": cannot read " + shown + ": No such file or directory\n"},
        {{"--png", d.file("s.png"), "--font", odd},
         "vegu-colour-render: --png needs an 8 x 16 PSF console font; " + shown + ": "},
        {{"--dir", d.path(), "--raw", odd + "/s.raw"},
         "vegu-colour-render: cannot write " + shown.substr(0, shown.size() - 1) + "/s.raw'\n"},
        {{"--dir", d.path(), "--png", odd + "/s.png"},
         "vegu-colour-render: cannot write " + shown.substr(0, shown.size() - 1) + "/s.png': "},
    };
    for (const Case &c : cases) {
        std::vector<std::string> argv = {VEGU_RENDER_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const vt::Render r = vt::run_process(argv, vt::Capture::Err);
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << vt::printable(r.output);
        // A match at position 0 makes this a prefix test, so entries ending in ": " leave the
        // reason after it open.
        EXPECT_EQ(r.output.rfind(c.said, 0), 0u) << vt::printable(r.output);
    }
}

}  // namespace
