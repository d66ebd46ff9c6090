// The ready palettes on the command line (--palettes, --palette NAME), and --check --vision:
// the texts of a colour file that some viewers cannot read.
#include <gtest/gtest.h>

#include <algorithm>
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
        EXPECT_NE((std::string("\n") + r.output).find(std::string("\n") + name), std::string::npos) << name;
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
        {{"--palette", "pastel"},
         "no palette named \"pastel\"\nusage: vegu-colour --palette NAME, NAME one of builtin, bw, mono, contrast and "
         "safe\n"},
        {{"--palette"}, "usage: vegu-colour --palette NAME, NAME one of builtin, bw, mono, contrast and safe\n"},
        {{"--palette", "bw", "mono"}, "NAME one of builtin"},
        {{"--palettes", "extra"}, "--palettes takes no word after it\nusage: vegu-colour --palettes\n"},
        {{"--vision", "red", "--check"},
         "no vision named \"red\"\nusage: vegu-colour --vision KIND, KIND one of protan, deutan, tritan and achromat"},
        {{"--check", "--vision"}, "usage: vegu-colour --vision KIND"},
        {{"--vision", "all"}, "--vision all goes with --check"},
        {{"--list", "--vision", "deutan"}, "--vision goes with --check or the editor, not --list"},
        {{"--palette", "bw", "--vision", "deutan"}, "--vision goes with --check or the editor, not --palette"},
        {{"--sound=loud"}, "no sound named \"loud\"\nusage: vegu-colour --sound=auto|card|speaker|bell|off\n"},
        {{"my.col", "--sound=", "mode=make"}, "no sound named \"\"\nusage: vegu-colour --sound=auto|card"},
        {{"--sound", "off"}, "usage: vegu-colour --sound=auto|card|speaker|bell|off\n"},
        {{"--sound=OFF"}, "no sound named \"OFF\""},
        {{"--check", "--sound=off"}, "--sound goes with the editor, not --check"},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        const vt::Render out = run(d, c.words, vt::Capture::Out), err = run(d, c.words, vt::Capture::Err);
        EXPECT_EQ(out.status, 64) << c.words[0] << " " << c.words.back();
        EXPECT_EQ(out.output, "") << c.words.back();
        EXPECT_NE(err.output.find(c.said), std::string::npos) << err.output;
    }
    // A word that is no command keeps its meaning with --vision too: the editor's colour file.
    vt::TempDir d;
    const vt::Render editor = run(d, {"--vision", "deutan", "listx"}, vt::Capture::Err);
    EXPECT_EQ(editor.status, 1);
    EXPECT_NE(editor.output.find("must be a terminal"), std::string::npos) << editor.output;
    // And with --sound=HOW, wherever it stands before "--"; after it, it is a file's name.
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"listx", "--sound=off"}, {"--sound=bell", "--vision", "deutan", "listx", "mode=make"}}) {
        const vt::Render sound = run(d, words, vt::Capture::Err);
        EXPECT_EQ(sound.status, 1) << words[0];
        EXPECT_NE(sound.output.find("must be a terminal"), std::string::npos) << sound.output;
    }
}

// The built-in palette to each viewer: the active field of VEGU's selector, red on light grey
// (3.3:1), falls below 3:1 for deuteranopes and tritanopes; the closed menu items are below it
// for everyone and keep their one note.
TEST(CheckVision, NamesTheTextsThatVanishForSomeViewers) {
    vt::TempDir d;
    vt::render({"--dir", d.path(), "--type", "Alt-X y"});
    ASSERT_TRUE(d.exists("vegu.col"));
    const std::string
        closed = "vegu.col:9: note: entry 3 (меню = закрытый текст) is BLACK on BLUE, a contrast of 1.5:1, below 3:1\n",
        shadow = "vegu.col:13: note: entry 7 (цвет и фон тени) is RED on BLACK, a contrast of 2.7:1, below 3:1\n",
        field = "vegu.col:39: note: entry 33 (selector : активное поле) is RED on LIGHTGRAY, below 3:1 as seen with ";
    struct Case {
        std::vector<std::string> words;
        std::string said;
    };
    const Case cases[] = {
        {{"--check", "--vision", "all", "vegu.col"},
         closed + shadow + field +
             "deuteranopia (2.8:1) and tritanopia (2.8:1)\nvegu.col: 40 entries, 0 warnings, 3 notes\n"},
        {{"--check", "vegu.col", "--vision", "tritan"},
         closed + shadow + field + "tritanopia (2.8:1)\nvegu.col: 40 entries, 0 warnings, 3 notes\n"},
        {{"--vision", "protan", "--check", "vegu.col"}, closed + shadow + "vegu.col: 40 entries, 0 warnings, 2 notes\n"},
        {{"--check", "vegu.col"}, closed + shadow + "vegu.col: 40 entries, 0 warnings, 2 notes\n"},
    };
    for (const Case &c : cases) {
        const vt::Render r = run(d, c.words);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, c.said) << c.words[1] << " " << c.words.back();
    }
}

// A pair that reads well becomes a note only for the viewers it fails, named; a safe palette
// has none for anyone.
TEST(CheckVision, EachVisionIsNamedAndTheSafePaletteHasNone) {
    vt::TempDir d;
    std::string file = run(d, {"--palette", "safe"}).output;
    d.write("safe.col", file);
    EXPECT_EQ(run(d, {"--check", "--vision", "all", "safe.col"}).output, "safe.col: 40 entries, 0 warnings, 0 notes\n");
    // Entry 2 made MAGENTA on BLACK: 3.3:1 for normal eyes, 2.8:1 for a protanope alone.
    const std::size_t comment = file.find(COMM[2]), line = file.rfind('\n', comment) + 1;
    ASSERT_NE(comment, std::string::npos);
    file.replace(line, comment - line, "MAGENTA\t\tBLACK\t\t");
    d.write("one.col", file);
    const int number = int(std::count(file.begin(), file.begin() + long(line), '\n')) + 1;
    EXPECT_EQ(run(d, {"--check", "--vision", "all", "one.col"}).output,
              "one.col:" + std::to_string(number) +
                  ": note: entry 2 (меню = активный текст) is MAGENTA on BLACK, "
                  "below 3:1 as seen with protanopia (2.8:1)\none.col: 40 entries, 0 warnings, 1 note\n");
}

}  // namespace
