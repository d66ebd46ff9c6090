// --check, --list and --diff: what VEGU makes of a colour file, said without a terminal. The
// fixtures are small colour files, each showing one way a file is ignored or misread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/screen.h"

namespace {

using namespace std::string_literals;

const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";

// A colour file of n entries of WHITE on BLUE (a pair with nothing to say), laid out as the
// program saves it: five lines before the entries, so that entry k stands on line k + 6.
std::vector<std::string> palette(int n = 40) {
    std::vector<std::string> lines = {Header, ";\r\n", "; date\r\n", "; columns\r\n", ";\r\n"};
    // The tabs and comment after BLUE are needed. Without a comment the line end is read as part
    // of the second name, which is what the "a name carrying the line end" case shows. The number
    // in the comment is k itself, so a failing fixture can be read by eye.
    for (int k = 0; k < n; ++k) lines.push_back("WHITE\t\tBLUE\t\t; entry " + std::to_string(k) + "\r\n");
    return lines;
}
// Joins the lines with nothing between them, so each element must bring its own line end. This
// makes it the inverse of lines_of(): splitting a file and joining it again gives the same bytes.
std::string bytes(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l;
    return s;
}
// The 40-entry file with line `line` (from 1) replaced.
std::string with_line(int line, const std::string &text) {
    std::vector<std::string> lines = palette();
    lines[std::size_t(line - 1)] = text;
    return bytes(lines);
}
// The 40-entry file with a line put in before line `line`.
std::string with_extra_line(int line, const std::string &text) {
    std::vector<std::string> lines = palette();
    lines.insert(lines.begin() + (line - 1), text);
    return bytes(lines);
}

// A file's lines, each with its line end.
std::vector<std::string> lines_of(const std::string &file) {
    // An empty file gives an empty list, and a last line without a line end is kept as it is, so
    // no byte is lost or added.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < file.size(); at = end) {
        end = file.find('\n', at);
        // `end` becomes the position after the LF, so the CR LF stays with its line and the next
        // round starts on a fresh one. It is always beyond `at`, which guarantees that the loop
        // ends.
        end = end == std::string::npos ? file.size() : end + 1;
        lines.push_back(file.substr(at, end - at));
    }
    return lines;
}

// vegu-colour with these words, in the directory, in a UTF-8 locale; env: more variables.
vt::Render run(const vt::TempDir &d, const std::vector<std::string> &words, vt::Capture capture = vt::Capture::Out,
               const std::vector<std::string> &env = {}) {
    // `env -C` makes the directory the current one, so that a file can be named as plain "f.col"
    // and the messages begin with just that name. NO_COLOR is removed and the locale fixed, so
    // that the tester's own environment cannot change the expected texts.
    std::vector<std::string> argv = {"env", "-C", d.path(), "-u", "NO_COLOR", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    // The extra variables come after the defaults because env applies assignments in order and the
    // last one wins: LC_ALL=C given here replaces LC_ALL=C.UTF-8. They must also come before the
    // program, since env takes the first word without "=" as the command.
    argv.insert(argv.end(), env.begin(), env.end());
    // The program starts after the change of directory, so a relative path in this macro would be
    // looked up from the temporary directory.
    argv.push_back(VEGU_TERMINAL_BINARY);
    argv.insert(argv.end(), words.begin(), words.end());
    return vt::run_process(argv, capture);
}

// The text with its escape bytes shown, for a failure message.
TEST(Check, EachFixtureGivesItsDiagnosticsAndExitCode) {
    // A file the program saved, in the built-in palette: nothing but the notes of two pairs of
    // low contrast.
    vt::TempDir saved;
    // Leaving with Alt-X and answering y makes the program write vegu.col, which serves three
    // purposes: the first case as it stands, the base of the edited cases, and the default file of
    // the last check.
    vt::render({"--dir", saved.path(), "--type", "Alt-X y"});
    // An ASSERT rather than an EXPECT: the fixtures below are cut out of this file, so the test
    // cannot go on without it.
    ASSERT_TRUE(saved.exists("vegu.col"));

    // The program's file, whose comments name the entries (entry k on line k + 6), edited.
    const std::vector<std::string> saved_lines = lines_of(saved.read("vegu.col"));
    // Works on a copy, so each case starts from the file as saved and the edits do not add up. It
    // is called while the table of cases is being built, and the result is already the finished
    // file.
    auto edited = [&](const std::function<void(std::vector<std::string> &)> &edit) {
        std::vector<std::string> lines = saved_lines;
        edit(lines);
        return bytes(lines);
    };
    auto entry_line = [](int k) { return std::size_t(k + 5); };  // its index among the lines
    // The comment of an entry's line as the program saves it, from the ";".
    auto comment_of = [&](int k) {
        // Taken from the first ";" to the end, so the line end comes along and a replaced line
        // needs none of its own. A line without ";" would make substr throw.
        const std::string &l = saved_lines[entry_line(k)];
        return l.substr(l.find(';'));
    };

    // Erasing one byte at the position of each CR LF removes the CR and leaves the LF. Each erased
    // pair can no longer be found, so the search may start from the beginning every time and still
    // end. The header loses its CR too, and that alone makes the program ignore the file.
    std::string lf = bytes(palette());
    for (std::size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
    // The part up to the ";" and its blank is 15 bytes, so with 64 x's the first piece of 79 bytes
    // ends exactly at the last x. The second piece then begins with "cyan red" and is read as an
    // entry of its own, CYAN on RED. The 19 bytes of names and the CR LF make up the 100.
    const std::string long_line = "WHITE\t\tBLUE\t\t; " + std::string(64, 'x') + "cyan red blue green\r\n";  // 100 bytes
    // `said` holds the complete output in order, one element for each line without its line end,
    // the summary last. The exit code follows the worst message: 0 for notes alone, 1 when there
    // is a warning, 2 when there is an error.
    struct Case {
        const char *what;
        std::string file;  // no file when empty
        std::vector<std::string> said;
        int code;
    };
    const Case cases[] = {
        {"saved by the program",
         saved.read("vegu.col"),
         {"f.col:9: note: entry 3 (меню = закрытый текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:13: note: entry 7 (цвет и фон тени) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col: 40 entries, 0 warnings, 2 notes"},
         0},
        {"40 entries with nothing to say", bytes(palette()), {"f.col: 40 entries, 0 warnings, 0 notes"}, 0},
        {"LF line ends",
         lf,
         {"f.col:1: error: saved with Unix line ends, LF without CR: VEGU ignores the whole file",
          "f.col:1: note: the first line must be \"VEGU-V5.0 Colour Configuration File\" in this letter case, "
          "ended by CR LF",
          "f.col: 0 entries, 1 error, 0 warnings, 1 note"},
         2},
        {"header in other letter case",
         with_line(1, "VEGU-V5.0 COLOUR CONFIGURATION FILE\r\n"),
         {"f.col:1: error: the header in other letter case: VEGU ignores the whole file",
          "f.col:1: note: the first line must be \"VEGU-V5.0 Colour Configuration File\" in this letter case, "
          "ended by CR LF",
          "f.col: 0 entries, 1 error, 0 warnings, 1 note"},
         2},
        {"NUL bytes, as /dev/zero gives",
         std::string(100, '\0'),
         {"f.col:1: error: not a text file, a NUL byte in the first line: VEGU ignores the whole file",
          "f.col:1: note: the first line must be \"VEGU-V5.0 Colour Configuration File\" in this letter case, "
          "ended by CR LF",
          "f.col: 0 entries, 1 error, 0 warnings, 1 note"},
         2},
        {"an unknown name",
         with_line(8, "PURPLE\t\tBLUE\t\t; entry 2\r\n"),
         {"f.col:8: warning: \"PURPLE\" is not a colour name: entry 2 (меню = активный текст) gets foreground BLACK",
          "f.col:8: note: entry 2 (меню = активный текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col: 40 entries, 1 warning, 1 note"},
         1},
        {"a name carrying the line end",
         with_line(9, "WHITE\tBLUE\r\n"),
         {"f.col:9: warning: no comment after \"BLUE\", so the line end is read as part of the name: entry 3 "
          "(меню = закрытый текст) gets background BLACK, not BLUE",
          "f.col: 40 entries, 1 warning, 0 notes"},
         1},
        {"PURPLE<TAB>GREEN",
         with_line(6, "PURPLE\tGREEN\r\n"),
         {"f.col:6: warning: \"PURPLE\" is not a colour name: entry 0 (основной экран) gets foreground BLACK",
          "f.col:6: warning: no comment after \"GREEN\", so the line end is read as part of the name: entry 0 "
          "(основной экран) gets background BLACK, not GREEN",
          "f.col:6: warning: entry 0 (основной экран) is BLACK on BLACK: its text cannot be seen",
          "f.col: 40 entries, 3 warnings, 0 notes"},
         1},
        {"a blank line",
         with_extra_line(8, "\r\n"),
         {"f.col:8: warning: a blank line counts as entry 2 (меню = активный текст), BLACK on BLACK, and shifts "
          "every later entry by one",
          "f.col:46: warning: line 46 comes after the 40th entry and is not read (an entry line)",
          "f.col: 40 entries, 2 warnings, 0 notes"},
         1},
        {"blanks before the comment",
         with_extra_line(8, "   ; nothing\r\n"),
         {"f.col:8: warning: a line without colour names counts as entry 2 (меню = активный текст), BLACK on "
          "BLACK, and shifts every later entry by one",
          "f.col:46: warning: line 46 comes after the 40th entry and is not read (an entry line)",
          "f.col: 40 entries, 2 warnings, 0 notes"},
         1},
        {"a 100-byte line",
         with_line(10, long_line),
         {"f.col:10: warning: the line is 100 bytes long and is read in pieces of 79 bytes, as 2 lines "
          "(entries 4 and 5)",
          "f.col:10: note: entry 5 (меню = титул) is CYAN on RED, a contrast of 2.7:1, below 3:1",
          "f.col:45: warning: line 45 comes after the 40th entry and is not read (an entry line)",
          "f.col: 40 entries, 2 warnings, 1 note"},
         1},
        {"a NUL byte",
         with_line(6, "WHITE\0\tBLUE\t\t; entry 0\r\n"s),
         {"f.col:6: warning: a NUL byte at byte 6: the reader takes the line as ending there",
          "f.col:6: warning: only one colour name: entry 0 (основной экран) gets background BLACK",
          "f.col: 40 entries, 2 warnings, 0 notes"},
         1},
        {"a number in a name's place",
         edited([&](auto &l) { l[entry_line(3)] = "15\t\tBLUE\t\t" + comment_of(3); }),
         {"f.col:9: warning: \"15\" is passed over, as the names start at the first Latin letter: entry 3 "
          "(меню = закрытый текст) gets BLUE on BLACK",
          "f.col:9: note: entry 3 (меню = закрытый текст) is BLUE on BLACK, a contrast of 1.5:1, below 3:1",
          "f.col:13: note: entry 7 (цвет и фон тени) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col: 40 entries, 1 warning, 2 notes"},
         1},
        {"numbers alone, on the line of their entry",
         edited([&](auto &l) { l[entry_line(3)] = "15 1\t" + comment_of(3); }),
         {"f.col:9: warning: \"15 1\", a line without colour names, counts as entry 3 (меню = закрытый текст), "
          "BLACK on BLACK",
          "f.col:13: note: entry 7 (цвет и фон тени) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col: 40 entries, 1 warning, 1 note"},
         1},
        {"the line of entry 5 deleted",
         edited([&](auto &l) { l.erase(l.begin() + long(entry_line(5))); }),
         {"f.col:9: note: entry 3 (меню = закрытый текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:11: warning: the line of entry 6 (меню = подпись), as its comment says, is read as entry 5 "
          "(меню = титул): a line is missing above it",
          "f.col:12: note: entry 6 (меню = подпись) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col:44: warning: only 39 entries: entry 39 keeps its built-in colours",
          "f.col: 39 entries, 2 warnings, 2 notes"},
         1},
        {"the first two entry lines deleted",
         edited([&](auto &l) { l.erase(l.begin() + long(entry_line(0)), l.begin() + long(entry_line(2))); }),
         {"f.col:6: warning: the line of entry 2 (меню = активный текст), as its comment says, is read as entry 0 "
          "(основной экран): 2 lines are missing above it",
          "f.col:7: note: entry 1 (меню = пассивный текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:11: note: entry 5 (меню = титул) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col:43: warning: only 38 entries: entries 38-39 keep their built-in colours",
          "f.col: 38 entries, 2 warnings, 2 notes"},
         1},
        {"the line of entry 5 doubled",
         edited([&](auto &l) { l.insert(l.begin() + long(entry_line(5)), l[entry_line(5)]); }),
         {"f.col:9: note: entry 3 (меню = закрытый текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:12: warning: the line of entry 5 (меню = титул) again, as its comment says: it is read as entry 6 "
          "(меню = подпись)",
          "f.col:14: note: entry 8 (горячие ключи) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col:46: warning: line 46 comes after the 40th entry and is not read (an entry line)",
          "f.col: 40 entries, 2 warnings, 2 notes"},
         1},
        {"the lines of entries 3 and 4 swapped",
         edited([&](auto &l) { std::swap(l[entry_line(3)], l[entry_line(4)]); }),
         {"f.col:9: warning: the line of entry 4 (меню = рамка), as its comment says, is read as entry 3 "
          "(меню = закрытый текст): it comes before the line of entry 3",
          "f.col:10: warning: the line of entry 3 (меню = закрытый текст), as its comment says, comes after the line "
          "of entry 4: it is read as entry 4 (меню = рамка)",
          "f.col:10: note: entry 4 (меню = рамка) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:13: note: entry 7 (цвет и фон тени) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col: 40 entries, 2 warnings, 2 notes"},
         1},
        {"a blank line put in",
         edited([&](auto &l) { l.insert(l.begin() + long(entry_line(2)), "\r\n"); }),
         {"f.col:8: warning: a blank line counts as entry 2 (меню = активный текст), BLACK on BLACK, and shifts "
          "every later entry by one",
          "f.col:10: note: entry 4 (меню = рамка) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:14: note: entry 8 (горячие ключи) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col:46: warning: line 46 comes after the 40th entry and is not read (an entry line)",
          "f.col: 40 entries, 2 warnings, 2 notes"},
         1},
        {"a line blanked",
         edited([&](auto &l) { l[entry_line(2)] = "\r\n"; }),
         {"f.col:8: warning: a blank line counts as entry 2 (меню = активный текст), BLACK on BLACK",
          "f.col:9: note: entry 3 (меню = закрытый текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:13: note: entry 7 (цвет и фон тени) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col: 40 entries, 1 warning, 2 notes"},
         1},
        {"a line of the user's own put in",
         edited([&](auto &l) { l.insert(l.begin() + long(entry_line(2)), "WHITE BLUE ; mine\r\n"); }),
         {"f.col:9: warning: the line of entry 2 (меню = активный текст), as its comment says, is read as entry 3 "
          "(меню = закрытый текст): above it is a line too many",
          "f.col:10: note: entry 4 (меню = рамка) is BLACK on BLUE, a contrast of 1.5:1, below 3:1",
          "f.col:14: note: entry 8 (горячие ключи) is RED on BLACK, a contrast of 2.7:1, below 3:1",
          "f.col:46: warning: line 46 comes after the 40th entry and is not read (an entry line)",
          "f.col: 40 entries, 2 warnings, 2 notes"},
         1},
        {"12 entries",
         bytes(palette(12)),
         {"f.col:17: warning: only 12 entries: entries 12-39 keep their built-in colours",
          "f.col: 12 entries, 1 warning, 0 notes"},
         1},
        {"45 entries",
         bytes(palette(45)),
         {"f.col:46: warning: lines 46-50 come after the 40th entry and are not read (5 of them entry lines)",
          "f.col: 40 entries, 1 warning, 0 notes"},
         1},
        {"foreground = background",
         with_line(13, "RED\t\tRED\t\t; entry 7\r\n"),
         {"f.col:13: warning: entry 7 (цвет и фон тени) is RED on RED: its text cannot be seen",
          "f.col: 40 entries, 1 warning, 0 notes"},
         1},
        {"foreground = the background shown",
         with_line(13, "RED\t\tLIGHTRED\t; entry 7\r\n"),
         {"f.col:13: warning: entry 7 (цвет и фон тени) is RED on LIGHTRED, shown as RED on RED blinking: its "
          "text cannot be seen",
          "f.col: 40 entries, 1 warning, 0 notes"},
         1},
        {"a bright background",
         with_line(7, "WHITE\t\tLIGHTBLUE\t; entry 1\r\n"),
         {"f.col:7: note: entry 1 (меню = пассивный текст) has background LIGHTBLUE: a PC text screen shows it "
          "as BLUE, with the text blinking",
          "f.col: 40 entries, 0 warnings, 1 note"},
         0},
        {"no file",
         "",
         {"f.col: error: cannot be opened: No such file or directory", "f.col: 0 entries, 1 error, 0 warnings, 0 notes"},
         2},
    };
    // Each case gets a directory of its own, so no file is left over from the case before, which
    // the "no file" case depends on.
    for (const Case &c : cases) {
        vt::TempDir d;
        if (!c.file.empty()) d.write("f.col", c.file);
        // The name is given without a directory because it is repeated at the start of each
        // expected line.
        const vt::Render r = run(d, {"--check", "f.col"});
        std::string want;
        for (const std::string &line : c.said) want += line + "\n";
        // The whole output is compared, so a diagnostic too many or in another order fails as
        // surely as a missing one.
        EXPECT_EQ(r.output, want) << c.what;
        EXPECT_EQ(r.status, c.code) << c.what;
    }
    // Without FILE: ./vegu.col.
    const vt::Render r = run(saved, {"--check"});
    // The saved palette has two contrast notes but no warnings, and notes alone leave the exit
    // code at 0.
    EXPECT_EQ(r.status, 0);
    // Only the summary is looked for: the two notes were compared in full in the first case. The
    // name before the colon shows which file was taken by default.
    EXPECT_NE(r.output.find("vegu.col: 40 entries, 0 warnings, 2 notes\n"), std::string::npos) << r.output;
}

// A name quoted from the file has to be converted to the locale's character set, as do the
// program's own entry names. The test runs one file in two locales to see both conversions.
TEST(Check, TextsFromTheFileInTheLocalesCharacterSet) {
    vt::TempDir d;
    // One byte stands for each letter here, so the word is not valid UTF-8 and would show up
    // unreadable if it were passed through unchanged. RED before it is a good name, so only the
    // background falls back to BLACK.
    d.write("f.col", with_line(8, "RED \xA7\xA5\xAB\xF1\xAD\xEB\xA9 ; entry 2\r\n"));  // зелёный: not a name
    const vt::Render r = run(d, {"--check", "f.col"});
    // A search rather than a comparison, since this test is about the quoted word and not about
    // what else is said of the file.
    EXPECT_NE(r.output.find("f.col:8: warning: \"зелёный\" is not a colour name: entry 2 (меню = активный текст) "
                            "gets background BLACK"),
              std::string::npos)
        << r.output;
    // Where the character set has no Cyrillic: in Latin letters.
    const vt::Render latin = run(d, {"--check", "f.col"}, vt::Capture::Out, {"LANG=C", "LC_ALL=C"});
    // The later LANG and LC_ALL replace the UTF-8 ones set by run(). Both the word from the file
    // and the entry's name must come out in Latin letters.
    EXPECT_NE(latin.output.find("\"zelenyj\" is not a colour name: entry 2 (menu = aktivnyj tekst)"), std::string::npos)
        << latin.output;
}

// Checks the layout of the listing and how it is filled up when the file has fewer than 40
// entries.
TEST(List, ThePaletteWithoutATerminalHasNoEscapes) {
    vt::TempDir d;
    // Twelve entries cover 0 to 11, so the listing has to take 12 to 39 from the built-in palette.
    std::vector<std::string> lines = palette(12);
    lines[6] = "YELLOW\t\tLIGHTRED\t; entry 1\r\n";
    d.write("f.col", bytes(lines));
    const vt::Render r = run(d, {"--list", "f.col"});
    EXPECT_EQ(r.status, 0);
    // run() has removed NO_COLOR, so the absence of escapes must come from the output not being a
    // terminal.
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << vt::printable(r.output);
    const std::vector<std::string> head = {
        "f.col: 12 entries, 12-39 built in",
        " 0  WHITE        on BLUE          основной экран",
        " 1  YELLOW       on LIGHTRED      меню = пассивный текст",
    };
    std::string want;
    for (const std::string &l : head) want += l + "\n";
    // Compares just the beginning. An output shorter than `want` fails too, as substr then returns
    // less.
    EXPECT_EQ(r.output.substr(0, want.size()), want);
    // 40 entries after the first line; past the file's entries the built-in pairs.
    EXPECT_NE(r.output.find("\n12  YELLOW       on BLUE          цвет  нестрогого предупреждения\n"), std::string::npos);
    // The line feed in front ties the match to the start of a line. The entries of the fixture
    // that were not replaced are WHITE on BLUE, so this pair cannot have come from the file.
    EXPECT_NE(r.output.find("\n39  BLACK        on LIGHTGRAY     Diff : поле, рамка, текст\n"), std::string::npos);
    // Counts line feeds: one heading and 40 entries make 41, provided the last line is ended as
    // well.
    int count = 0;
    for (const char c : r.output) count += c == '\n';
    EXPECT_EQ(count, 41);
}

// The first line tells the source of the palette and the exit code whether that is an error. A
// missing vegu.col is normal when no file was named and gives 0; a missing file that was named, or
// a file that is ignored, gives 2.
TEST(List, SaysWhereThePaletteComesFrom) {
    struct Case {
        const char *what;
        std::string vegu_col;  // none when empty
        std::vector<std::string> words;
        std::string first_line;
        int code;
    };
    // The ignored file holds RED BLUE on purpose: taken as entry 0 it would show in the listing,
    // where WHITE on BLUE is expected. With 39 entries, 0 to 38 come from the file and just entry
    // 39 is built in, hence the singular wording.
    const Case cases[] = {
        {"no vegu.col: the built-in palette, as the program starts",
         "",
         {"--list"},
         "vegu.col not read (No such file or directory): the built-in palette",
         0},
        {"a vegu.col the program ignores",
         "VEGU-V5.0 Colour Configuration File\nRED BLUE;\n",
         {"--list"},
         "vegu.col ignored (saved with Unix line ends, LF without CR): the built-in palette",
         2},
        {"a named file that is missing",
         "",
         {"--list", "my.col"},
         "my.col not read (No such file or directory): the built-in palette",
         2},
        {"the header alone", Header, {"--list"}, "vegu.col: no entries, the built-in palette", 0},
        {"39 entries", bytes(palette(39)), {"--list"}, "vegu.col: 39 entries, entry 39 built in", 0},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        if (!c.vegu_col.empty()) d.write("vegu.col", c.vegu_col);
        const vt::Render r = run(d, c.words);
        // Without a line feed in the output, find gives npos and the whole output is compared.
        EXPECT_EQ(r.output.substr(0, r.output.find('\n')), c.first_line) << c.what;
        // Entry 0 is WHITE on BLUE in the built-in palette as well as in palette(), so one check
        // serves every case. The line feed in front shows that it follows another line.
        EXPECT_NE(r.output.find("\n 0  WHITE        on BLUE          основной экран\n"), std::string::npos) << c.what;
        EXPECT_EQ(r.status, c.code) << c.what;
    }
}

// Follows a real edit from saving to comparing: the backup is the old side, the new vegu.col the
// new side. The exit codes are those of diff, 0 for no difference and 1 for some.
TEST(Diff, WhatARunThatChangedTwoEntriesChanged) {
    vt::TempDir d;
    // A first save makes vegu.col; the second, after two entries changed, keeps it as vegu.bak.
    vt::render({"--dir", d.path(), "--type", "Alt-X y"});
    // This run must use the same directory as the first. It finds the vegu.col saved there,
    // changes entries 0 and 2, and on saving moves the earlier file to vegu.bak.
    vt::render({"--dir", d.path(), "--type", "Right Enter PgDn PgDn Down Enter Alt-X y"});
    // Without the backup there is no old side to compare, so the test stops here.
    ASSERT_TRUE(d.exists("vegu.bak"));
    const vt::Render r = run(d, {"--diff", "vegu.bak", "vegu.col"}, vt::Capture::OutAndErr);
    // Both streams were captured, so this also shows that nothing was said on standard error. Only
    // the changed entries are listed, by number, name, old pair and new pair; the other 38 are
    // passed over.
    EXPECT_EQ(r.output,
              "0  основной экран  WHITE on BLUE -> BLACK on BLUE\n"
              "2  меню = активный текст  YELLOW on MAGENTA -> YELLOW on BROWN\n");
    EXPECT_EQ(r.status, 1);
    // The same file twice: nothing to say.
    const vt::Render same = run(d, {"--diff", "vegu.col", "vegu.col"}, vt::Capture::OutAndErr);
    EXPECT_EQ(same.output, "");
    EXPECT_EQ(same.status, 0);
    // A file that is read but gives nothing counts as the built-in palette, and standard error
    // says so.
    d.write("lf.col", "VEGU-V5.0 Colour Configuration File\nBLACK BLUE;\n");
    // The file holds BLACK BLUE, the very pair that entry 0 has in the changed vegu.col. If it
    // were taken as entry 0, the first difference expected below would vanish.
    const vt::Render ignored = run(d, {"--diff", "lf.col", "vegu.col"}, vt::Capture::Err);
    EXPECT_EQ(ignored.output,
              "vegu-colour: lf.col ignored (saved with Unix line ends, LF without CR): counted as the built-in palette\n");
    // Being ignored is not trouble for --diff, unlike for --list: the comparison still takes
    // place, and 1 says that differences were found.
    EXPECT_EQ(ignored.status, 1);
    const vt::Render listed = run(d, {"--diff", "lf.col", "vegu.col"}, vt::Capture::Out);
    // The same two lines as for vegu.bak, because the first run saved the built-in palette
    // unchanged.
    EXPECT_EQ(listed.output,
              "0  основной экран  WHITE on BLUE -> BLACK on BLUE\n"
              "2  меню = активный текст  YELLOW on MAGENTA -> YELLOW on BROWN\n");
}

// Separates two outcomes: a file that cannot be opened or read stops the comparison with 2, while
// one that was read but holds no palette is replaced by the built-in one and compared.
TEST(Diff, AFileThatCannotBeOpenedOrReadIsTrouble) {
    // Exit code 2, as diff gives, each such file named on standard error, nothing compared.
    vt::TempDir d;
    d.write("a.col", bytes(palette()));
    // An existing file of no bytes, which differs from a missing one: it can be read, so it leads
    // to a comparison.
    d.write("empty.col", "");
    struct Case {
        std::vector<std::string> files;
        std::string said;  // standard error
        int code;
    };
    // With two missing files both are named, so the command does not stop at the first. A
    // directory is reported as unreadable. empty.col against a.col gives 1, since a.col is WHITE
    // on BLUE throughout and the built-in palette is not; /dev/null against itself compares the
    // built-in palette with itself and gives 0.
    const Case cases[] = {
        {{"nosuch1", "nosuch2"},
         "vegu-colour: nosuch1 not read (No such file or directory)\n"
         "vegu-colour: nosuch2 not read (No such file or directory)\n",
         2},
        {{"a.col", "nosuch"}, "vegu-colour: nosuch not read (No such file or directory)\n", 2},
        {{"a.col", "."}, "vegu-colour: . not read (Is a directory)\n", 2},
        {{"nosuch", "a.col"}, "vegu-colour: nosuch not read (No such file or directory)\n", 2},
        // Read, but no palette: the built-in one, said so; then compared.
        {{"empty.col", "a.col"}, "vegu-colour: empty.col ignored (an empty file): counted as the built-in palette\n", 1},
        {{"/dev/null", "/dev/null"},
         "vegu-colour: /dev/null ignored (an empty file): counted as the built-in palette\n"
         "vegu-colour: /dev/null ignored (an empty file): counted as the built-in palette\n",
         0},
    };
    for (const Case &c : cases) {
        // Each case must list exactly two files, as both are reached by index without a check.
        const vt::Render err = run(d, {"--diff", c.files[0], c.files[1]}, vt::Capture::Err);
        EXPECT_EQ(err.output, c.said) << c.files[0] << " " << c.files[1];
        EXPECT_EQ(err.status, c.code) << c.files[0] << " " << c.files[1];
        if (c.code == 2) {
            // A second run captures standard output, which the first did not. It has to be empty
            // even when one of the two files is good, so that no partial comparison can be
            // mistaken for a result.
            EXPECT_EQ(run(d, {"--diff", c.files[0], c.files[1]}).output, "") << c.files[0];
        }
    }
}

TEST(ColourCommands, WrongWordsAndLostOutputAreErrors) {
    vt::TempDir d;
    struct Case {
        std::vector<std::string> words;
        const char *said;
    };
    // None of these files exists yet, and the expected output has no word about that: the number
    // of files is checked before any is opened.
    const Case cases[] = {
        {{"--diff", "a.col"}, "vegu-colour: --diff takes two files\nusage: vegu-colour --diff OLD NEW\n"},
        {{"--diff", "a", "b", "c"}, "vegu-colour: --diff takes two files\nusage: vegu-colour --diff OLD NEW\n"},
        {{"--check", "a", "b"}, "vegu-colour: --check takes one file at most\nusage: vegu-colour --check [FILE]\n"},
        {{"--list", "a", "b"}, "vegu-colour: --list takes one file at most\nusage: vegu-colour --list [FILE]\n"},
    };
    for (const Case &c : cases) {
        const vt::Render r = run(d, c.words, vt::Capture::OutAndErr);
        // Both streams are compared in full, so the message and the usage line of that one command
        // are all that may appear.
        EXPECT_EQ(r.output, c.said);
        EXPECT_EQ(r.status, 2);
    }
    // Output that cannot be written is an error too, not a difference.
    d.write("a.col", bytes(palette()));
    d.write("empty.col", "");
    // With a working output, --diff on these files ends with 1 and --check on this palette with 0.
    // A 2 can therefore only come from the failed writing, not from what the files hold.
    for (const char *words : {"--diff empty.col a.col", "--list a.col", "--check a.col"}) {
        // A shell is needed for the redirection, since run() offers no way to send the output
        // elsewhere. On Linux every write to /dev/full fails as if the disk were full. The fixed
        // locale of run() is missing here, which does no harm because only the exit status is
        // compared.
        const std::string command = "cd '" + d.path() + "' && " + VEGU_TERMINAL_BINARY + " " + words + " >/dev/full";
        EXPECT_EQ(vt::run_process({"sh", "-c", command}, vt::Capture::Err).status, 2) << words;
    }
}

}  // namespace
