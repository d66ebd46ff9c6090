// --help, -h and --version: answered on standard output with no terminal, before anything
// else runs; only these exact words. The colour-file commands answer the same way, as the
// first word.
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
    for (const char *part : {"mode=make", "mode=demo", "Alt-X", "Alt-C", "vegu.bak", "insdemo.ins", "Exit codes",
                             "man vegu-colour", "--check [FILE]", "--list [FILE]", "--diff OLD NEW", "NO_COLOR"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(Commands, OtherWordsKeepTheirMeaning) {
    // A word that is not exactly a command is a colour file's name, as ever; so are the
    // colour-file commands anywhere but first.
    for (const std::vector<std::string> &words : {std::vector<std::string>{"--helpx"}, {"--checkx"}, {"--LIST"},
                                                  {"my.col", "--check"}, {"my.col", "--diff"}}) {
        std::vector<std::string> argv = {VEGU_TERMINAL_BINARY};
        argv.insert(argv.end(), words.begin(), words.end());
        const vt::Render terminal = vt::run_process(argv, vt::Capture::Err);
        EXPECT_EQ(terminal.status, 1) << words.back();
        EXPECT_NE(terminal.output.find("must be a terminal"), std::string::npos) << terminal.output;
    }
    // --help wins wherever it stands.
    EXPECT_EQ(vt::run_process({VEGU_TERMINAL_BINARY, "--check", "--help"}, vt::Capture::Out).output.substr(0, 6), "usage:");
    vt::TempDir d;
    const vt::Render run =
        vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "Alt-X n", "--", "--helpx"}, vt::Capture::OutAndErr);
    EXPECT_NE(run.output.find("--helpx not read (No such file or directory)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("exit 0\n"), std::string::npos) << run.output;
    // An unknown option of the runner still ends with status 64 and names --help.
    const vt::Render bad = vt::run_process({VEGU_RENDER_BINARY, "--helpx"}, vt::Capture::Err);
    EXPECT_EQ(bad.status, 64);
    EXPECT_NE(bad.output.find("vegu-colour-render --help"), std::string::npos) << bad.output;
}

}  // namespace
