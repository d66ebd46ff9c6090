// The ready palettes on the command line: --palettes, --palette NAME.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/colours.h"
#include "common/palettes.h"
#include "exch/exch.h"
#include "support/screen.h"

namespace {

// vegu-colour with these words in the directory, in a UTF-8 locale.
vt::Render run(const vt::TempDir &d, const std::vector<std::string> &words, vt::Capture capture = vt::Capture::Out) {
    std::vector<std::string> argv = {"env", "-C", d.path(), "LANG=C.UTF-8", "LC_ALL=C.UTF-8", VEGU_TERMINAL_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    return vt::run_process(argv, capture);
}

TEST(PaletteCommands, PalettesListsEachNameWithWhatItIsFor) {
    vt::TempDir d;
    const vt::Render r = run(d, {"--palettes"});
    EXPECT_EQ(r.status, 0);
    std::string want;
    for (const Palette &p : Palettes) want += (std::string(p.name) + "          ").substr(0, 10) + p.purpose + "\n";
    EXPECT_EQ(r.output, want);
    for (const char *name : {"builtin   the built-in", "bw        ", "mono      ", "contrast  ", "safe      "})
        EXPECT_NE(("\n" + r.output).find("\n" + std::string(name)), std::string::npos) << name;
}

// The built-in palette is written byte for byte as a save of it, on the same day.
TEST(PaletteCommands, BuiltinIsTheSaveOfTheBuiltInPalette) {
    vt::TempDir saved, d;
    const std::string before = run(d, {"--palette", "builtin"}).output;
    vt::render({"--dir", saved.path(), "--type", "Alt-X y"});
    const std::string after = run(d, {"--palette", "builtin"}).output;
    ASSERT_TRUE(saved.exists("vegu.col"));
    if (before != after) GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(vt::printable(after), vt::printable(saved.read("vegu.col")));
}

// Each palette's file is one VEGU reads whole: --check finds nothing above a note, and the
// reader gives back every pair of the palette.
TEST(PaletteCommands, EachPaletteIsAFileTheReaderTakesWhole) {
    for (const Palette &p : Palettes) {
        vt::TempDir d;
        const vt::Render r = run(d, {"--palette", p.name});
        ASSERT_EQ(r.status, 0) << p.name;
        d.write("p.col", r.output);
        const vt::Render check = run(d, {"--check", "p.col"});
        EXPECT_EQ(check.status, 0) << p.name << "\n" << check.output;
        EXPECT_NE(check.output.find("p.col: 40 entries, 0 warnings,"), std::string::npos) << check.output;
        // Every line ends in CR LF and keeps its entry's comment.
        EXPECT_EQ(r.output.find("\n"), r.output.find("\r\n") + 1);
        for (int e = 0; e < SIZE; ++e) EXPECT_NE(r.output.find(COMM[e]), std::string::npos) << p.name << " " << e;

        ResetColours();
        EXPECT_EQ(LoadColours(d.file("p.col").c_str()), SIZE) << p.name;
        char cm[SIZE], gm[SIZE];
        std::copy(CM, CM + SIZE, cm);
        std::copy(GM, GM + SIZE, gm);
        UsePalette(p);
        for (int e = 0; e < SIZE; ++e) EXPECT_TRUE(cm[e] == CM[e] && gm[e] == GM[e]) << p.name << " entry " << e;
        ResetColours();
    }
}

// Mistakes on the command line are usage errors (64) that say what is allowed, before
// anything else happens.
TEST(PaletteCommands, UnknownNamesAreUsageErrors) {
    struct Case {
        std::vector<std::string> words;
        const char *said;
    };
    const Case cases[] = {
        {{"--palette", "pastel"}, "no palette named \"pastel\"\nusage: vegu-colour --palette NAME, NAME one of builtin, bw, mono, contrast and safe\n"},
        {{"--palette"}, "usage: vegu-colour --palette NAME, NAME one of builtin, bw, mono, contrast and safe\n"},
        {{"--palette", "bw", "mono"}, "NAME one of builtin"},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        const vt::Render out = run(d, c.words, vt::Capture::Out), err = run(d, c.words, vt::Capture::Err);
        EXPECT_EQ(out.status, 64) << c.words[0] << " " << c.words.back();
        EXPECT_EQ(out.output, "") << c.words.back();
        EXPECT_NE(err.output.find(c.said), std::string::npos) << err.output;
    }
}

}  // namespace
