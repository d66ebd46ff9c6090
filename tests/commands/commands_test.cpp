// --help, -h and --version: answered on standard output with no terminal, before anything
// else runs; only these exact words. The colour-file commands answer the same way, as the
// first word; any other word that begins with "--" is a usage error, unless a "--" comes first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen.h"

namespace {

TEST(Commands, HelpAndVersionNeedNoTerminal) {
    struct Case {
        const char *program;
        const char *word;
        const char *starts;  // the answer's first words
    };
    const Case cases[] = {
        {VEGU_TERMINAL_BINARY, "--help", "usage: vegu-colour [FILE] [mode=make | mode=demo]\n"},
        {VEGU_TERMINAL_BINARY, "-h", "usage: vegu-colour [FILE] [mode=make | mode=demo]\n"},
        {VEGU_TERMINAL_BINARY, "--version", "vegu-colour " VEGU_VERSION "\n"},
        {VEGU_RENDER_BINARY, "--help", "usage: vegu-colour-render [OPTION]... [--] [WORD]...\n"},
        {VEGU_RENDER_BINARY, "-h", "usage: vegu-colour-render [OPTION]... [--] [WORD]...\n"},
        {VEGU_RENDER_BINARY, "--version", "vegu-colour-render " VEGU_VERSION "\n"},
    };
    for (const Case &c : cases) {
        // Standard input from /dev/null, standard output a pipe: no terminal anywhere.
        const vt::Render r = vt::run_process({c.program, c.word}, vt::Capture::OutAndErr);
        EXPECT_EQ(r.status, 0) << c.program << " " << c.word;
        EXPECT_EQ(r.output.substr(0, std::string(c.starts).size()), c.starts) << c.program << " " << c.word;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "no escape sequence";
        // Every line fits an 80-column terminal without wrapping.
        std::size_t start = 0;
        for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 79u) << c.program << ": " << r.output.substr(start, end - start);
    }
    // The help names the words, the keys, the files, the exit codes and the manual page.
    const std::string help = vt::run_process({VEGU_TERMINAL_BINARY, "--help"}, vt::Capture::Out).output;
    for (const char *part : {"mode=make", "mode=demo", "Alt-X", "Alt-C", "vegu.bak", "vegu.col.~N~", "vegu.col-journal",
                             "insdemo.ins", "Exit codes", "man vegu-colour", "--check [FILE]", "--list [FILE]",
                             "--diff OLD NEW", "NO_COLOR", "? lists every key", "at least 80 x 20"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(Commands, AWordWithADashThatIsNoOptionIsAUsageError) {
    // Refused before anything else, terminal or not: the word named in one line, then the usage.
    struct Case {
        std::vector<std::string> words;
        const char *first_line;
    };
    const Case cases[] = {
        {{"--bogus"}, "vegu-colour: unknown option \"--bogus\" (a file of that name goes after --, or as ./--bogus)"},
        {{"--check=x"}, "vegu-colour: unknown option \"--check=x\" (a file of that name goes after --, or as ./--check=x)"},
        {{"--LIST"}, "vegu-colour: unknown option \"--LIST\" (a file of that name goes after --, or as ./--LIST)"},
        {{"my.col", "--helpx", "mode=make"},
         "vegu-colour: unknown option \"--helpx\" (a file of that name goes after --, or as ./--helpx)"},
        {{"--diff", "a.col", "--bogus"},
         "vegu-colour: unknown option \"--bogus\" (a file of that name goes after --, or as ./--bogus)"},
        // One dash: neither a file nor a mode word, as a mistyped -h or a -v for the version.
        {{"-v"}, "vegu-colour: unknown option \"-v\" (a file of that name goes after --, or as ./-v)"},
        {{"my.col", "-x"}, "vegu-colour: unknown option \"-x\" (a file of that name goes after --, or as ./-x)"},
        {{"-", "mode=make"}, "vegu-colour: unknown option \"-\" (a file of that name goes after --, or as ./-)"},
        {{"--check", "-H"}, "vegu-colour: unknown option \"-H\" (a file of that name goes after --, or as ./-H)"},
        {{"-v\x1b[2J"},
         "vegu-colour: unknown option \"'-v'$'\\033''[2J'\" (a file of that name goes after --, or as ./'-v'$'\\033''[2J')"},
        {{"my.col", "--check"}, "vegu-colour: --check must be the first word"},
        {{"--check", "--list"}, "vegu-colour: --list must be the first word"},
        {{"--mouse", "--check"}, "vegu-colour: --mouse goes with the editor, not --check"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> argv = {VEGU_TERMINAL_BINARY};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const vt::Render err = vt::run_process(argv, vt::Capture::Err);
        EXPECT_EQ(err.status, 64) << c.first_line;
        EXPECT_EQ(err.output, std::string(c.first_line) + "\n" +
                                  "usage: vegu-colour [FILE] [mode=make | mode=demo]\n"
                                  "       vegu-colour --vision KIND [FILE] [mode=make | mode=demo]\n"
                                  "       vegu-colour --sound=auto|card|speaker|bell|off [FILE] [mode=...]\n"
                                  "       vegu-colour --check [FILE] | --list [FILE] | --diff OLD NEW\n"
                                  "       vegu-colour --check --vision KIND|all [FILE]\n"
                                  "       vegu-colour --palettes | --palette NAME\n"
                                  "       vegu-colour --help | -h | --version\n");
        EXPECT_EQ(vt::run_process(argv, vt::Capture::Out).output, "") << c.first_line;
    }
}

TEST(Commands, AfterTwoDashesEveryWordIsTheProgramsOwn) {
    // Words without "--" and every word after a "--" are colour files and mode words: the
    // editor's, which wants a terminal.
    for (const std::vector<std::string> &words : {std::vector<std::string>{"./-x"},
                                                  {"--", "-v"},
                                                  {"--", "--helpx"},
                                                  {"--", "--help"},
                                                  {"--", "--check", "a.col"},
                                                  {"my.col", "--", "mode=make"}}) {
        std::vector<std::string> argv = {VEGU_TERMINAL_BINARY};
        argv.insert(argv.end(), words.begin(), words.end());
        const vt::Render terminal = vt::run_process(argv, vt::Capture::Err);
        EXPECT_EQ(terminal.status, 1) << words.back();
        EXPECT_NE(terminal.output.find("must be a terminal"), std::string::npos) << terminal.output;
    }
    // A colour command's files after "--".
    vt::TempDir d;
    const vt::Render check =
        vt::run_process({"env", "-C", d.path(), VEGU_TERMINAL_BINARY, "--check", "--", "--x.col"}, vt::Capture::Out);
    EXPECT_EQ(check.output,
              "--x.col: error: cannot be opened: No such file or directory\n"
              "--x.col: 0 entries, 1 error, 0 warnings, 0 notes\n");
    EXPECT_EQ(check.status, 2);
    // --help wins wherever it stands before "--".
    EXPECT_EQ(vt::run_process({VEGU_TERMINAL_BINARY, "--check", "--help"}, vt::Capture::Out).output.substr(0, 6), "usage:");
    EXPECT_EQ(vt::run_process({VEGU_TERMINAL_BINARY, "--bogus", "--help"}, vt::Capture::Out).status, 0);
    // The runner passes the words after its own "--" to the program as they are.
    const vt::Render run = vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "Alt-X n", "--", "--helpx"},
                                           vt::Capture::OutAndErr);
    EXPECT_NE(run.output.find("--helpx not read (No such file or directory)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("exit 0\n"), std::string::npos) << run.output;
    const vt::Render dash =
        vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "Alt-X n", "--", "-v"}, vt::Capture::OutAndErr);
    EXPECT_NE(dash.output.find("-v not read (No such file or directory)"), std::string::npos) << dash.output;
    // An unknown option of the runner, of two dashes or one, still ends with status 64 and names --help.
    for (const char *word : {"--helpx", "-v", "-"}) {
        const vt::Render bad = vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), word}, vt::Capture::Err);
        EXPECT_EQ(bad.status, 64) << word;
        EXPECT_NE(bad.output.find("unknown option " + std::string(word) + "\n"), std::string::npos) << bad.output;
        EXPECT_NE(bad.output.find("vegu-colour-render --help"), std::string::npos) << bad.output;
    }
}

}  // namespace
