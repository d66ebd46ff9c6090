// The colour file: its lines, its reader, and a writer that never loses the old palette.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/colours.h"
#include "control/control.h"
#include "exch/colour_file_fixture.h"
#include "exch/exch.h"
#include "main/main.h"
#include "platform/cp866.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/virtual/virtual_backend.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/runner.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace {

namespace fs = std::filesystem;

// The first line a colour file must have, byte for byte: 35 characters plus CR LF, 37 in all. The
// load tests below expect 0 entries when its case, its line end or its trailing blanks differ.
const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";

// A UTF-8 text in code page 866 bytes.
std::string to866(const std::string &utf8) {
    // next_utf8 moves i past the character it decodes, which is why the loop header has no
    // increment. One character gives one byte here, so the result can be shorter than the UTF-8
    // input.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();)
        out += char(cp866::from_unicode(cp866::next_utf8(utf8.data(), utf8.size(), i)));
    return out;
}

// Splits after each LF and leaves the line end on the line, so the tests can tell CR LF from a
// bare LF. Text after the last LF counts as a line too; a text that ends in LF gives no empty line
// at the end, and an empty text gives no lines.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find('\n', i);
        end = end == std::string::npos ? text.size() : end + 1;
        out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// A test in an empty working directory of its own, on a virtual machine for the date.
class ColourFile : public vt::InOwnDirectory {};

using vt::entries;

// ---- Entry lines ----

TEST(EntryLine, EntryZeroOfTheBuiltInPaletteIsByteExact) {
    ResetColours();
    char str[80];
    // Assmb writes the line into the caller's buffer and gives back its length without the closing
    // NUL. The table below has 31 bytes, the same number.
    EXPECT_EQ(Assmb(0, str), 31);
    const unsigned char want[] = {0x57, 0x48, 0x49, 0x54, 0x45, 0x09, 0x09, 0x42, 0x4C, 0x55, 0x45,
                                  0x09, 0x09, 0x3B, 0x20, 0xAE, 0xE1, 0xAD, 0xAE, 0xA2, 0xAD, 0xAE,
                                  0xA9, 0x20, 0xED, 0xAA, 0xE0, 0xA0, 0xAD, 0x0D, 0x0A};
    // The string made from str ends at the first NUL, so this checks the terminator as well as the
    // bytes. The table has no NUL of its own and needs sizeof for its length.
    EXPECT_EQ(std::string(str), std::string(reinterpret_cast<const char *>(want), sizeof want));
}

// A name and its tabs fill 16 columns with tab stops of eight: BLACK (5) goes to 8 and then to 16
// with two tabs, LIGHTCYAN (9) goes to 16 with one.
TEST(EntryLine, TabsFollowTheLengthOfEachName) {
    ResetColours();
    struct Case {
        int num;
        std::string line;
    };
    const Case cases[] = {
        {8, std::string("LIGHTCYAN\tBLUE\t\t") + "; горячие ключи"_866 + "\r\n"},
        {10, std::string("BLACK\t\tLIGHTGRAY\t") + "; вводная строка и рамка"_866 + "\r\n"},
        {12, std::string("YELLOW\t\tBLUE\t\t") + "; цвет  нестрогого предупреждения"_866 + "\r\n"},
    };
    for (const Case &c : cases) {
        char str[80];
        Assmb(c.num, str);
        EXPECT_EQ(vt::printable(str), vt::printable(c.line)) << "entry " << c.num;
    }
    // The longest line: two 12-letter names and the longest comment.
    CM[12] = 13;
    // Colour 13 is LIGHTMAGENTA, here for both halves of the entry. The built-in pair is
    // overwritten in the shared tables, so a test that needs the built-in palette has to reset it
    // first.
    GM[12] = 13;
    char str[80];
    // The sum is 12 + 1 for each of the two names with its tab, 2 for the semicolon and blank, 31
    // for the comment and 2 for CR LF: 26 + 2 + 31 + 2 = 61. With the NUL that is 62 of the 80
    // bytes.
    EXPECT_EQ(Assmb(12, str), 61);
}

// ---- Reading one line ----

TEST(ReadLine, InterprTakesTheFirstTwoNamesOfAnEntryLine) {
    // entry is the expected return value: 1 when the line fills an entry, 0 when it is a comment
    // or empty. For 0 the two colours are not looked at.
    struct Case {
        std::string line;
        int entry, col, gnd;
    };
    // Words end at a blank, tab, comma or semicolon, but not at CR or LF, and a word that is no
    // colour name counts as 0. So "RED\xAE" is one unknown word, and "REDBLUE" is one unknown word
    // with nothing after it. A semicolon before any word makes a comment only when it is the
    // line's first character; after blanks the line is still an entry of 0 on 0.
    const Case cases[] = {
        {std::string("WHITE\t\tBLUE\t\t") + "; основной экран"_866 + "\r\n", 1, 15, 1},
        {"white,blue ; lower case and a comma\r\n", 1, 15, 1},
        {"white blue\r\n", 1, 15, 0},  // the CR LF stays on "blue", which then names nothing
        {"white blue\n", 1, 15, 0},
        {"white blue", 1, 15, 1},  // the last line of a file, without a line end
        {"LightMagenta,\t DarkGray;\r\n", 1, 13, 8},
        {"BLACK YELLOW;\r\n", 1, 0, 14},  // backgrounds 8-15 are taken too
        {"RED BLUE GREEN;\r\n", 1, 4, 1},
        {"  12 red green;\r\n", 1, 4, 2},  // everything before the first letter is skipped
        {"\xAE\xE1 RED;\r\n", 1, 4, 0},    // code page 866 letters are not letters
        {"RED\xAE BLUE;\r\n", 1, 0, 1},
        {"PINK ORANGE;\r\n", 1, 0, 0},
        {"REDBLUE;\r\n", 1, 0, 0},
        {"\r\n", 1, 0, 0},  // a blank line is an entry of 0 on 0
        {"\n", 1, 0, 0},
        {"    ; blanks before the comment\r\n", 1, 0, 0},
        {"; a comment line\r\n", 0, 0, 0},
        {";\r\n", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Interpr gets a NUL-terminated buffer of the test's own, so the case's text stays as it
        // was for the failure messages.
        std::vector<char> buf(c.line.begin(), c.line.end());
        buf.push_back('\0');
        // Interpr leaves its result in the globals Col and Gnd. No case expects colour 9, so a 9
        // still there afterwards shows that a line without an entry did not touch them.
        Col = 9;
        Gnd = 9;
        EXPECT_EQ(Interpr(buf.data()), c.entry) << vt::printable(c.line);
        EXPECT_EQ(int(Col), c.entry ? c.col : 9) << vt::printable(c.line);
        EXPECT_EQ(int(Gnd), c.entry ? c.gnd : 9) << vt::printable(c.line);
    }
}

TEST(ReadLine, TheDecoderStopsAtANul) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL in the string, so the decoder is given the whole
    // length and has to stop by itself. It sees "RED" alone: colour 4, and background 0 for the
    // missing second name.
    const ColourLine a = DecodeColourLine("RED\0 BLUE;"s);
    EXPECT_TRUE(a.entry);
    EXPECT_EQ(int(a.col), 4);
    EXPECT_EQ(int(a.gnd), 0);
    // With the NUL in front, the text before it is empty, and an empty line is no entry.
    EXPECT_FALSE(DecodeColourLine("\0RED BLUE"s).entry);
}

// ---- Loading ----

TEST_F(ColourFile, LoadFillsEntriesInFileOrderAndKeepsTheRest) {
    // result is the number of entries the load filled, counted from entry 0. The entries from
    // there up to SIZE must still have their built-in colours.
    struct Case {
        const char *what;
        std::string bytes;
        int result;
        std::vector<std::pair<int, int>> first;  // the pairs of the first entries
    };
    const std::string x5000(5000, 'x');
    // 40 lines fill the table and five more follow. The extra ones are black on black, so one that
    // overwrote an entry would show.
    std::string over40 = Header;
    for (int k = 0; k < 40; ++k) over40 += "yellow red\t; entry\r\n";
    for (int k = 0; k < 5; ++k) over40 += "BLACK BLACK\t; past the end\r\n";
    // The reader takes at most 79 bytes at a time, and a piece counts like a line of its own.
    // "RED" with 76 blanks is exactly 79 bytes and gives 4 on 0; the rest, "GREEN BLUE;", gives 2
    // on 1. The line of 5000 x and CR LF is 5002 bytes, so 64 pieces, of which the table takes 40.
    // A line that begins with a NUL adds no entry, while a blank one adds 0 on 0 and moves the
    // later lines down by one.
    const Case cases[] = {
        {"header with LF only", "VEGU-V5.0 Colour Configuration File\n;\nRED BLUE;\n", 0, {}},
        {"header in other case", "VEGU-V5.0 COLOUR Configuration File\r\nRED BLUE;\r\n", 0, {}},
        {"header without a line end", "VEGU-V5.0 Colour Configuration File", 0, {}},
        {"header with trailing blanks",
         "VEGU-V5.0 Colour Configuration File" + std::string(30, ' ') + "\r\nRED BLUE;\r\n",
         0,
         {}},
        {"empty file", "", 0, {}},
        {"binary without a header", std::string("\x00\xFF\x13\x37\n\r\x00", 7), 0, {}},
        {"header only", Header, 0, {}},
        {"blank line shifts the entries",
         Header + ";\r\n\r\nRED BLUE ; one\r\nGREEN CYAN ; two\r\n",
         3,
         {{0, 0}, {4, 1}, {2, 3}}},
        {"blanks before a comment shift too", Header + "   ; blank\r\nRED BLUE;\r\n", 2, {{0, 0}, {4, 1}}},
        {"no CR", Header + "WHITE BLUE\nWHITE BLUE ;\n", 2, {{15, 0}, {15, 1}}},
        {"long line read in pieces of 79", Header + "RED" + std::string(76, ' ') + "GREEN BLUE;\r\n", 2, {{4, 0}, {2, 1}}},
        {"line of thousands of bytes", Header + x5000 + "\r\n", 40, {{0, 0}, {0, 0}}},
        {"NUL bytes end a line's text",
         Header + std::string("\0RED BLUE;\r\nGREEN\0 BLUE\r\nRED\tBLUE;\r\n", 34),
         2,
         {{2, 0}, {4, 1}}},
        {"more than 40 entries", over40, 40, {{14, 4}, {14, 4}}},
        {"names in any case", Header + "lightred,DarkGray;\r\nWhItE bLuE ;\r\n", 2, {{12, 8}, {15, 1}}},
    };
    for (const Case &c : cases) {
        // The tables are global and still hold the previous case's colours, so they go back to the
        // built-in palette before the load.
        ResetColours();
        dir.write("my.col", c.bytes);
        EXPECT_EQ(LoadColours("my.col"), c.result) << c.what;
        // The loaded tables are copied out before the second reset. From there on cm and gm are
        // what the load made, and CM and GM are the built-in palette to compare with.
        char cm[SIZE], gm[SIZE];
        std::memcpy(cm, CM, SIZE);
        std::memcpy(gm, GM, SIZE);
        ResetColours();
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(int(cm[i]), c.first[i].first) << c.what << ", entry " << i;
            EXPECT_EQ(int(gm[i]), c.first[i].second) << c.what << ", entry " << i;
        }
        // first lists two pairs, so this case also checks the whole table: 4 is the red of the
        // first 40 lines, and a 0 would come from the black lines after them.
        if (c.what == std::string("more than 40 entries")) {
            for (int i = 0; i < SIZE; ++i) EXPECT_EQ(int(gm[i]), 4) << "entry " << i;
        }
        // When the table is full, result equals SIZE and this loop has nothing to do.
        for (int i = c.result; i < SIZE; ++i) {
            EXPECT_EQ(cm[i], CM[i]) << c.what << ": entry " << i << " should keep its built-in colours";
            EXPECT_EQ(gm[i], GM[i]) << c.what << ": entry " << i << " should keep its built-in colours";
        }
    }
}

// Whatever follows a good header, the count stays within 0 to SIZE and the colours within 0 to 15.
// The fixed seed gives the same bytes in each run, so a failure can be repeated.
TEST_F(ColourFile, HeaderFollowedByRandomBytesLoadsAtMostAllEntries) {
    std::mt19937 gen(1991);
    for (int round = 0; round < 20; ++round) {
        std::string bytes = Header;
        for (int k = 0; k < 4000; ++k) bytes += char(gen() & 0xFF);
        dir.write("noise.col", bytes);
        const int n = LoadColours("noise.col");
        EXPECT_GE(n, 0);
        EXPECT_LE(n, SIZE);
        for (int i = 0; i < SIZE; ++i) {
            EXPECT_GE(int(CM[i]), 0);
            EXPECT_LE(int(CM[i]), 15);
            EXPECT_GE(int(GM[i]), 0);
            EXPECT_LE(int(GM[i]), 15);
        }
    }
}

// A load that is watched reports each piece as the reader took it, with the file's line, and
// reads on past the last entry without filling anything more.
TEST_F(ColourFile, AWatchedLoadReportsEveryPieceWithItsLine) {
    using namespace std::string_literals;
    const std::string long_line = "RED" + std::string(76, ' ') + "GREEN BLUE;\r\n";  // 79 + 13 bytes
    // The lines of the file are 1 the header, 2 a comment, 3 a blank line (entry 0), 4 the long
    // line (entries 1 and 2), 5 entry 3 and 6 entry 4. The literal with the NUL needs the s
    // suffix, or it would end after "CYAN".
    std::string bytes = Header + ";\r\n" + "\r\n" + long_line + "CYAN\0 RED;\r\n"s + "white blue\r\n";
    // 35 more lines, 7 to 41 of the file, fill entries 5 to 39. The line after them, 42, comes
    // when the table is full.
    for (int k = 5; k < SIZE; ++k) bytes += "YELLOW RED ; entry\r\n";
    bytes += "BLACK BLACK ; past the end\r\n; a comment\r\nlast";
    dir.write("my.col", bytes);

    struct Seen {
        // line counts from 1 with the header included, piece counts from 0 within a line, and
        // entry is -1 for a piece that is no entry.
        int line, piece, entry;
        std::string text;
        int col, gnd;
    };
    std::vector<Seen> seen;
    // The callback copies the text of the piece into a string of its own, so the pieces can be
    // compared after the load has ended.
    const int n = LoadColours("my.col", [&](const LineRead &r) {
        seen.push_back({r.line, r.piece, r.entry, std::string(r.text), r.read.col, r.read.gnd});
    });
    EXPECT_EQ(n, SIZE);
    EXPECT_EQ(LoadNote.entries, SIZE);
    const std::vector<Seen> first = {
        {2, 0, -1, ";\r\n", 0, 0},
        {3, 0, 0, "\r\n", 0, 0},
        {4, 0, 1, long_line.substr(0, 79), 4, 0},
        {4, 1, 2, long_line.substr(79), 2, 1},
        {5, 0, 3, "CYAN\0 RED;\r\n"s, 3, 0},
        {6, 0, 4, "white blue\r\n", 15, 0},
    };
    // 6 pieces are listed, 35 lines fill the rest of the table and 3 follow it: 44 in all. The
    // ASSERT also guards the indexing below, which counts back from the end.
    ASSERT_EQ(seen.size(), first.size() + (SIZE - 5) + 3);
    for (std::size_t k = 0; k < first.size(); ++k) {
        const Seen &w = first[k], &g = seen[k];
        // The five numbers are compared as one vector, so that a failure prints them together.
        EXPECT_EQ(std::vector<int>({g.line, g.piece, g.entry, g.col, g.gnd}),
                  std::vector<int>({w.line, w.piece, w.entry, w.col, w.gnd}))
            << vt::printable(w.text);
        EXPECT_EQ(vt::printable(g.text), vt::printable(w.text));
    }
    // The lines after the 40th entry: reported, counted on, and filling nothing.
    const Seen &past = seen[seen.size() - 3], &comment = seen[seen.size() - 2], &last = seen.back();
    // Entry numbers run on past the table: the 41st entry is reported as 40 and the one after it
    // as 41. The comment between them is -1 and does not use up a number.
    EXPECT_EQ(std::vector<int>({past.line, past.entry}), std::vector<int>({42, SIZE}));
    EXPECT_EQ(std::vector<int>({comment.line, comment.entry}), std::vector<int>({43, -1}));
    EXPECT_EQ(std::vector<int>({last.line, last.entry}), std::vector<int>({44, SIZE + 1}));
    EXPECT_EQ(last.text, "last");
    // The table is what an unwatched load makes of the same file.
    char cm[SIZE], gm[SIZE];
    // These copies hold the result of the watched load, and the reset after them makes the plain
    // load fill the table again from the start.
    std::memcpy(cm, CM, SIZE);
    std::memcpy(gm, GM, SIZE);
    ResetColours();
    EXPECT_EQ(LoadColours("my.col"), SIZE);
    EXPECT_EQ(std::memcmp(cm, CM, SIZE), 0);
    EXPECT_EQ(std::memcmp(gm, GM, SIZE), 0);
}

// The load gives back 0 for these names and does not stop or wait. Entries 0 and 7 are samples of
// the built-in palette: 15 on 1 and 4 on 0.
TEST_F(ColourFile, FilesThatCannotBeReadLeaveTheBuiltInPalette) {
    fs::create_directory("vegu.col");
    mkfifo("pipe.col", 0644);  // no writer: reads as empty, never waits
    for (const char *name : {"vegu.col", "missing.col", "pipe.col", ""}) {
        EXPECT_EQ(LoadColours(name), 0) << name;
        EXPECT_EQ(int(CM[0]), 15) << name;
        EXPECT_EQ(int(GM[0]), 1) << name;
        EXPECT_EQ(int(CM[7]), 4) << name;
        EXPECT_EQ(int(GM[7]), 0) << name;
    }
}

// ---- Saving ----

TEST_F(ColourFile, SavedFileHasTheLayoutTheReaderExpects) {
    // The date line of the file comes from the backend's date, so a fixed one makes the text
    // predictable. The order of the fields is year, day, month.
    b.date = platform::Date{2027, 1, 1};
    ASSERT_EQ(SaveColours(report), 1);
    EXPECT_EQ(report.save_fault, "");
    const std::string text = dir.read("vegu.col");
    const std::vector<std::string> lines = lines_of(text);
    // Five lines of heading and one for each of the 40 entries. The ASSERT stops the test before
    // the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 45u);
    for (const std::string &l : lines) EXPECT_EQ(l.substr(l.size() - 2), "\r\n") << vt::printable(l);
    EXPECT_EQ(lines[0], Header);
    EXPECT_EQ(lines[0].size(), 37u);
    EXPECT_EQ(lines[1], ";\r\n");
    EXPECT_EQ(vt::printable(lines[2]), vt::printable(std::string("; цвета созданы : 1 января 2027 года"_866) + "\r\n"));
    EXPECT_EQ(vt::printable(lines[3]), vt::printable(std::string("; цвет  "_866) + "\t" + "фон    "_866 + "\t" +
                                                     "          коментарий"_866 + "\r\n"));
    // 8 + 1 + 7 + 1 + 20 + 2 = 39: the two column titles with their padding and tabs, the ten
    // blanks and ten letters of the third title, and CR LF.
    EXPECT_EQ(lines[3].size(), 39u);
    EXPECT_EQ(lines[4], ";\r\n");
    for (int num = 0; num < SIZE; ++num) {
        char str[80];
        Assmb(num, str);
        EXPECT_EQ(lines[std::size_t(5 + num)], str) << "entry " << num;
    }
    EXPECT_EQ(files().size(), 1u) << "a save leaves vegu.col and nothing else";
}

// Every colour name as a foreground and as a background: one tab after the names of eight
// letters or more, two after the shorter ones, so that the columns line up at tab stops.
TEST_F(ColourFile, SavedPaletteOfEveryNameIsByteExact) {
    // The background runs eight colours ahead of the foreground and wraps at 16: entry 6 is 6 on
    // 14, BROWN on YELLOW, and entry 8 is 8 on 0. In 40 entries both columns go through the 16
    // names at least twice.
    for (int i = 0; i < SIZE; ++i) {
        CM[i] = char(i % 16);
        GM[i] = char((i + 8) % 16);
    }
    // Day 5 and month 3 differ, so a writer that swapped them would give another date line.
    b.date = platform::Date{1991, 5, 3};
    ASSERT_EQ(SaveColours(report), 1);
    const char *const want[] = {
        "VEGU-V5.0 Colour Configuration File",
        ";",
        "; цвета созданы : 5 марта 1991 года",
        "; цвет  \tфон    \t          коментарий",
        ";",
        "BLACK\t\tDARKGRAY\t; основной экран",
        "BLUE\t\tLIGHTBLUE\t; меню = пассивный текст",
        "GREEN\t\tLIGHTGREEN\t; меню = активный текст",
        "CYAN\t\tLIGHTCYAN\t; меню = закрытый текст",
        "RED\t\tLIGHTRED\t; меню = рамка",
        "MAGENTA\t\tLIGHTMAGENTA\t; меню = титул",
        "BROWN\t\tYELLOW\t\t; меню = подпись",
        "LIGHTGRAY\tWHITE\t\t; цвет и фон тени",
        "DARKGRAY\tBLACK\t\t; горячие ключи",
        "LIGHTBLUE\tBLUE\t\t; название горячего ключа",
        "LIGHTGREEN\tGREEN\t\t; вводная строка и рамка",
        "LIGHTCYAN\tCYAN\t\t; надпись replace/insert",
        "LIGHTRED\tRED\t\t; цвет  нестрогого предупреждения",
        "LIGHTMAGENTA\tMAGENTA\t\t; цвет строгого предупреждения",
        "YELLOW\t\tBROWN\t\t; ввод файла: основной цвет",
        "WHITE\t\tLIGHTGRAY\t; ввод файла : указатель",
        "BLACK\t\tDARKGRAY\t; ввод файла : имя файла",
        "BLUE\t\tLIGHTBLUE\t; dir : основной цвет",
        "GREEN\t\tLIGHTGREEN\t; dir : титул",
        "CYAN\t\tLIGHTCYAN\t; dir : подпись",
        "RED\t\tLIGHTRED\t; dir : выбранный файл",
        "MAGENTA\t\tLIGHTMAGENTA\t; test : запись invalid",
        "BROWN\t\tYELLOW\t\t; info : титул",
        "LIGHTGRAY\tWHITE\t\t; info : текст",
        "DARKGRAY\tBLACK\t\t; редактор : осн. цвет + рамка",
        "LIGHTBLUE\tBLUE\t\t; редактор : титул",
        "LIGHTGREEN\tGREEN\t\t; редактор : символы",
        "LIGHTCYAN\tCYAN\t\t; редактор : блок",
        "LIGHTRED\tRED\t\t; help : рамка",
        "LIGHTMAGENTA\tMAGENTA\t\t; help : титул",
        "YELLOW\t\tBROWN\t\t; selector : цвет, фон, рамка",
        "WHITE\t\tLIGHTGRAY\t; selector : титул, подпись",
        "BLACK\t\tDARKGRAY\t; selector : подписи на экране",
        "BLUE\t\tLIGHTBLUE\t; selector : активное поле",
        "GREEN\t\tLIGHTGREEN\t; selector : пассивное поле",
        "CYAN\t\tLIGHTCYAN\t; selector : выбранное поле",
        "RED\t\tLIGHTRED\t; Process : заголовок",
        "MAGENTA\t\tLIGHTMAGENTA\t; Process : подпись",
        "BROWN\t\tYELLOW\t\t; Process : поле, рамка, текст",
        "LIGHTGRAY\tWHITE\t\t; Diff : поле, рамка, текст",
    };
    // The texts between the tabs in code page 866, the tabs as they are.
    auto line_866 = [](const std::string &utf8) {
        // Takes the line apart at its tabs, converts the parts and puts the tabs back; the last
        // part gets CR LF instead. Since tab is set to the size of the text there, at becomes size
        // + 1 and the loop ends. The condition has <= so that a text ending in a tab would still
        // get its line end.
        std::string out;
        for (std::size_t at = 0, tab; at <= utf8.size(); at = tab + 1) {
            tab = utf8.find('\t', at);
            if (tab == std::string::npos) tab = utf8.size();
            out += to866(utf8.substr(at, tab - at)) + (tab < utf8.size() ? "\t" : "\r\n");
        }
        return out;
    };
    const std::vector<std::string> lines = lines_of(dir.read("vegu.col"));
    // Checked first because the loop after it indexes want by the number of lines found.
    ASSERT_EQ(lines.size(), std::size(want));
    for (std::size_t n = 0; n < lines.size(); ++n)
        EXPECT_EQ(vt::printable(lines[n]), vt::printable(line_866(want[n]))) << "line " << n + 1;
}

// The day runs from 11 to 22 while the month runs from 1 to 12, so the two cannot be mistaken for
// each other in the text.
TEST_F(ColourFile, DateLinesOfEveryMonth) {
    const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                  "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    for (int m = 1; m <= 12; ++m) {
        b.date = platform::Date{1991, 10 + m, m};
        ASSERT_EQ(SaveColours(report), 1);
        const std::string want = "; цвета созданы : " + std::to_string(10 + m) + " " + months[m - 1] + " 1991 года";
        EXPECT_EQ(vt::printable(lines_of(dir.read("vegu.col"))[2]), vt::printable(to866(want) + "\r\n")) << "month " << m;
        // From the second month on there is an older vegu.col to back up. The removal clears that
        // backup before the next save; in the first month there is none, and fs::remove takes a
        // missing file without an error.
        fs::remove("vegu.bak");
    }
}

// The step of 7 has no common factor with 16, so the backgrounds also go through the 16 colours,
// in another order than the foregrounds: entry 1 is 1 on 10 and entry 2 is 2 on 1. Backgrounds of
// 8 and above must survive the trip too.
TEST_F(ColourFile, SaveThenLoadGivesBackEveryPair) {
    for (int i = 0; i < SIZE; ++i) {
        CM[i] = char(i % 16);
        GM[i] = char((i * 7 + 3) % 16);
    }
    char cm[SIZE], gm[SIZE];
    std::memcpy(cm, CM, SIZE);
    std::memcpy(gm, GM, SIZE);
    ASSERT_EQ(SaveColours(report), 1);
    // Without this reset the tables would still hold the saved pairs, and a load that did nothing
    // would pass.
    ResetColours();
    EXPECT_EQ(LoadColours("vegu.col"), SIZE);
    for (int i = 0; i < SIZE; ++i) {
        EXPECT_EQ(int(CM[i]), int(cm[i])) << "entry " << i;
        EXPECT_EQ(int(GM[i]), int(gm[i])) << "entry " << i;
    }
}

TEST_F(ColourFile, BackupIsMadeOnlyWhenNoneExists) {
    struct Case {
        // Which of the two files exist before the save: the four combinations are tried.
        bool old_col, old_bak;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        // Clears what the previous case left, so that the count of files at the end belongs to
        // this case alone. remove_all also takes directories, and it removes a symbolic link
        // without following it.
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        if (c.old_col) dir.write("vegu.col", "old palette\r\n");
        if (c.old_bak) dir.write("vegu.bak", "older palette\r\n");
        // Read at start, as a run in the directory reads it: no palette here goes unread.
        LoadColours("vegu.col");
        ASSERT_EQ(SaveColours(report), 1);
        const auto after = files();
        const std::string what = std::string("col ") + (c.old_col ? "yes" : "no") + ", bak " + (c.old_bak ? "yes" : "no");
        EXPECT_EQ(after.at("vegu.col").substr(0, Header.size()), Header) << what;
        if (c.old_bak) {
            EXPECT_EQ(after.at("vegu.bak"), "older palette\r\n") << what << ": an existing vegu.bak stays as it is";
        } else if (c.old_col) {
            EXPECT_EQ(after.at("vegu.bak"), "old palette\r\n") << what;
        } else {
            EXPECT_EQ(after.count("vegu.bak"), 0u) << what;
        }
        // vegu.col is there after the save in all four cases. vegu.bak is the second file if it
        // was there before or if there was an old palette to keep, and then the count is 2.
        EXPECT_EQ(after.size(), 1u + (c.old_col || c.old_bak)) << what << ": no other file is left";
    }
}

// Both names end up with mode 0640: the new vegu.col takes over the bits of the file it replaces,
// and vegu.bak keeps them.
TEST_F(ColourFile, SaveKeepsThePermissionBitsOfTheOldFile) {
    dir.write("vegu.col", "old\r\n");
    // chmod sets the bits whatever the umask is, which the mode given when a file is created does
    // not.
    chmod("vegu.col", 0640);
    ASSERT_EQ(SaveColours(report), 1);
    struct stat st;
    ASSERT_EQ(stat("vegu.col", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat("vegu.bak", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A fault of the file layer that makes a save fail.
struct FileFault {
    const char *what;
    platform::FileStep step;
    // The errno value the step fails with. The tests look for its strerror text in the message of
    // the report.
    int err;
    // For a failing write, the number of bytes that still get through first. The small write of
    // ten bytes at the end of the next test shows it.
    std::size_t after;
};
// The faults that reach a save however it writes: beside the old file or in place.
const FileFault WriteFaults[] = {
    {"write fails at its first byte", platform::FileStep::Write, ENOSPC, 0},
    {"write fails midway", platform::FileStep::Write, ENOSPC, 700},
    {"write fails in the last line", platform::FileStep::Write, EIO, 1640},
    {"sync fails", platform::FileStep::Sync, EIO, 0},
    {"backup fails", platform::FileStep::Backup, ENOSPC, 0},
};

TEST_F(ColourFile, FailedSaveLeavesBothOldFilesAsTheyWere) {
    // These two steps are not in the shared table because a save that writes in place neither
    // creates a file beside the old one nor renames one over it.
    std::vector<FileFault> faults(std::begin(WriteFaults), std::end(WriteFaults));
    faults.push_back({"file cannot be created", platform::FileStep::Create, EACCES, 0});
    faults.push_back({"rename fails after the backup", platform::FileStep::Place, EXDEV, 0});
    struct Before {
        bool col, bak;
    };
    // The first state has no palette to back up, and a fault of the backup step must fail the save
    // there as well. Where vegu.bak is missing before, it must be missing afterwards: a backup
    // made for a save that then fails is taken back.
    const Before befores[] = {{false, false}, {true, false}, {true, true}};
    for (const FileFault &c : faults) {
        for (const Before &before : befores) {
            for (const auto &[name, bytes] : files()) fs::remove_all(name);
            if (before.col) dir.write("vegu.col", Header + "RED BLUE ; old\r\n");
            if (before.bak) dir.write("vegu.bak", "older\r\n");
            const auto old = files();
            // The fault is set after the old files have been written and listed, and is cleared at
            // the end of the round so that it cannot reach the next one.
            platform::fail_file_step(c.step, c.err, c.after);
            const std::string what =
                std::string(c.what) + (before.col ? ", with vegu.col" : "") + (before.bak ? ", with vegu.bak" : "");
            EXPECT_EQ(SaveColours(report), 0) << what;
            EXPECT_EQ(files(), old) << what;
            // The message has to give the system's reason and the file's name, and still fit in 76
            // characters.
            EXPECT_NE(report.save_fault.find(std::strerror(c.err)), std::string::npos) << what << ": " << report.save_fault;
            EXPECT_NE(report.save_fault.find("vegu.col"), std::string::npos) << report.save_fault;
            EXPECT_LE(report.save_fault.size(), 76u);
            platform::clear_file_faults();
        }
    }
    // The file written midway really was cut short: the fault is not a refusal up front.
    const auto before = files();
    platform::NewFile f;
    // Uses the file layer directly, without SaveColours, to show what the write fault does: of ten
    // bytes five are taken, the call gives back the error and written says 5. Discarding the file
    // then leaves the directory as it was before.
    ASSERT_EQ(platform::create_new_file(f, "part.col"), 0);
    platform::fail_file_step(platform::FileStep::Write, ENOSPC, 5);
    EXPECT_EQ(platform::write_new_file(f, "0123456789", 10), ENOSPC);
    EXPECT_EQ(f.written, 5u);
    platform::discard_new_file(f);
    EXPECT_EQ(files(), before);
}

// A rename cannot put a file in the place of a directory, and the directory is not moved out of
// the way as a backup either. The listing has to be the same with and without an older vegu.bak.
TEST_F(ColourFile, DirectoryNamedVeguColMakesTheSaveFail) {
    for (bool bak : {false, true}) {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        fs::create_directory("vegu.col");
        if (bak) dir.write("vegu.bak", "older\r\n");
        const auto old = files();
        EXPECT_EQ(SaveColours(report), 0);
        EXPECT_EQ(files(), old) << (bak ? "with vegu.bak" : "without vegu.bak");
        EXPECT_NE(report.save_fault.find("Is a directory"), std::string::npos) << report.save_fault;
    }
}

// The status of a name, its links not followed.
struct stat status_of(const std::string &name) {
    // Starts as zeros, so that after a failed lstat the caller compares zeros and not leftover
    // memory; EXPECT notes the failure but does not stop the function.
    struct stat st = {};
    EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
    return st;
}

// Writes a file in the working directory and gives it the permission bits.
void put(const char *name, const std::string &bytes, mode_t mode = 0644) {
    // The stream is a temporary and closes at the end of this statement, so the bytes are written
    // before the mode changes. With the mode set first, a file of mode 0444 could refuse the
    // write.
    std::ofstream(name, std::ios::binary) << bytes;
    chmod(name, mode);
}

// What a plain save writes, for comparing a save through other names with it.
std::string saved_palette() {
    // Saves into a directory of its own with the current colour tables and the selected backend's
    // date. The result matches a later save only while neither of them changes, so the tests call
    // it before they go through their cases.
    vt::TempDir d;
    const fs::path here = fs::current_path();
    fs::current_path(d.path());
    FileReport report;
    EXPECT_EQ(SaveColours(report), 1);
    // Goes back before d is destroyed, so the process is not left standing in a directory that is
    // being removed.
    fs::current_path(here);
    return d.read("vegu.col");
}

TEST_F(ColourFile, SaveThroughASymbolicLinkWritesTheFileItLeadsTo) {
    vt::TempDir elsewhere;
    // The relative links below go up one level and down into this name, so they work when both
    // temporary directories have the same parent.
    const std::string away = fs::path(elsewhere.path()).filename().string();
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links;  // name, where it points
        std::string target;                                      // relative to this directory
        bool old;                                                // the target exists
    };
    const Case cases[] = {
        {"absolute link to another directory", {{"vegu.col", elsewhere.file("real.col")}}, elsewhere.file("real.col"), true},
        {"relative link to another directory", {{"vegu.col", "../" + away + "/real.col"}}, "../" + away + "/real.col", true},
        {"chain of two links", {{"vegu.col", "one"}, {"one", "../" + away + "/real.col"}}, "../" + away + "/real.col", true},
        {"dangling link", {{"vegu.col", elsewhere.file("new.col")}}, elsewhere.file("new.col"), false},
    };
    const std::string palette = saved_palette();
    for (const Case &c : cases) {
        for (bool link_refused : {false, true}) {
            for (const auto &[name, bytes] : files()) fs::remove_all(name);
            for (const auto &[name, bytes] : entries(elsewhere.path())) fs::remove_all(elsewhere.file(name));
            for (const auto &[name, to] : c.links) fs::create_symlink(to, name);
            if (c.old) elsewhere.write("real.col", "old palette\r\n");
            // The inode number tells a second name of the old file from a copy of its bytes. A
            // dangling link has no old file, and its 0 is not used.
            const ino_t old_ino = c.old ? status_of(c.target).st_ino : 0;
            // With the hard link refused, the backup has to be made by copying. The round after
            // this one expects a linked backup again although nothing is cleared here, so the
            // fault must not outlast the save it was set for.
            if (link_refused) platform::fail_file_step(platform::FileStep::Link, EXDEV);
            const std::string what = std::string(c.what) + (link_refused ? ", backup copied" : "");

            ASSERT_EQ(SaveColours(report), 1) << what << ": " << report.save_fault;
            EXPECT_EQ(report.last_save.target, c.target) << what;
            EXPECT_FALSE(report.last_save.in_place) << what;
            EXPECT_EQ(entries(elsewhere.path()),
                      (std::map<std::string, std::string>{{c.old ? "real.col" : "new.col", palette}}))
                << what << ": the target has the new palette, and no temporary file is left beside it";
            // What the working directory should hold: the links, shown as "-> " and where they
            // point, and vegu.bak. The backup is made here, beside the link, and not in the
            // target's directory.
            std::map<std::string, std::string> beside;
            for (const auto &[name, to] : c.links) beside[name] = "-> " + to;
            if (c.old) beside["vegu.bak"] = "old palette\r\n";
            EXPECT_EQ(files(), beside) << what << ": the links stay links";
            // A dangling link has nothing to back up, so no vegu.bak is expected and the checks on
            // it are left out.
            if (!c.old) continue;
            EXPECT_EQ(report.last_save.backup, platform::Backup::Made) << what;
            const struct stat bak = status_of("vegu.bak");
            EXPECT_TRUE(S_ISREG(bak.st_mode)) << what << ": vegu.bak is a file of its own, not a link";
            EXPECT_EQ(bak.st_ino == old_ino, !link_refused) << what << ": another name of the old file where it can be";
        }
    }
}

TEST_F(ColourFile, NamesThatCannotBeSavedLeaveEverythingAsItWas) {
    struct Case {
        const char *what;
        // Builds the thing named vegu.col in the working directory. It is a plain function
        // pointer, so the lambdas below cannot capture anything.
        void (*make)();
        const char *reason;
    };
    const Case cases[] = {
        {"loop of links",
         [] {
             // The first argument is where the link points and the second is its name: vegu.col
             // leads to a, and a leads back to vegu.col.
             fs::create_symlink("a", "vegu.col");
             fs::create_symlink("vegu.col", "a");
         },
         "Too many levels of symbolic links"},
        {"named pipe", [] { mkfifo("vegu.col", 0644); }, "Not a regular file"},
        {"link to a named pipe",
         [] {
             mkfifo("pipe", 0644);
             fs::create_symlink("pipe", "vegu.col");
         },
         "Not a regular file"},
        {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", "vegu.col"); }, "Not a regular file"},
        // A device that reads as empty: a copy of it would pass unnoticed.
        {"link to /dev/null", [] { fs::create_symlink("/dev/null", "vegu.col"); }, "Not a regular file"},
        // A file without any write bit is read-only for root too.
        {"read-only file", [] { put("vegu.col", "old\r\n", 0444); }, "Permission denied"},
        {"file of no permissions", [] { put("vegu.col", "old\r\n", 0); }, "Permission denied"},
    };
    for (const Case &c : cases) {
        for (bool bak : {false, true}) {
            for (const auto &[name, bytes] : files()) fs::remove_all(name);
            c.make();
            if (bak) dir.write("vegu.bak", "older\r\n");
            const auto old = files();
            // Taken from the name itself, links not followed. A save that loosened the bits of a
            // read-only file and then failed would pass the listing but not this check.
            const mode_t mode = status_of("vegu.col").st_mode;
            // Where a backup were made, it would be a copy: a regression reads the file.
            platform::fail_file_step(platform::FileStep::Link, EXDEV);
            const std::string what = std::string(c.what) + (bak ? ", with vegu.bak" : "");
            // A failed save here must also not hang: opening a pipe without a partner can wait,
            // and reading /dev/zero does not come to an end.
            EXPECT_EQ(SaveColours(report), 0) << what;
            EXPECT_EQ(files(), old) << what;
            EXPECT_EQ(status_of("vegu.col").st_mode, mode) << what;
            EXPECT_NE(report.save_fault.find(c.reason), std::string::npos) << what << ": " << report.save_fault;
            EXPECT_LE(report.save_fault.size(), 76u) << report.save_fault;
            platform::clear_file_faults();
        }
    }
}

TEST_F(ColourFile, BackupIsOfTheRegularFileANameLeadsTo) {
    // One regular file, a link to it and three things that are not regular files. The function
    // that makes the backup is called directly here, without a save around it.
    dir.write("real.col", "old palette\r\n");
    fs::create_symlink("real.col", "link.col");
    mkfifo("pipe", 0644);
    fs::create_symlink("/dev/null", "null");  // reads as empty: a copy of it would pass unnoticed
    fs::create_directory("sub");
    const ino_t ino = status_of("real.col").st_ino;
    using platform::Backup;
    struct Case {
        const char *name;
        int err;
        Backup done;
    };
    const Case cases[] = {
        {"real.col", 0, Backup::Made},
        {"link.col", 0, Backup::Made},
        {"missing.col", 0, Backup::None},
        {"pipe", platform::kNotRegularFile, Backup::None},
        {"null", platform::kNotRegularFile, Backup::None},
        {"sub", EISDIR, Backup::None},
    };
    for (const Case &c : cases) {
        for (bool copy : {false, true}) {
            const std::string what = std::string(c.name) + (copy ? ", copied" : "");
            // No case expects Kept, so this start value shows whether make_backup sets the result,
            // also when it fails.
            Backup done = Backup::Kept;
            // The last argument asks for a copy instead of a hard link. The error must be the same
            // both ways, so a pipe or device is refused before it would be read.
            EXPECT_EQ(platform::make_backup(c.name, "vegu.bak", done, copy), c.err) << what;
            EXPECT_EQ(int(done), int(c.done)) << what;
            if (c.done != Backup::Made) {
                // Looks at the name itself: fs::exists alone would follow a link and would miss a
                // dangling one left behind.
                EXPECT_FALSE(fs::exists(fs::symlink_status("vegu.bak"))) << what;
                continue;
            }
            const struct stat bak = status_of("vegu.bak");
            EXPECT_TRUE(S_ISREG(bak.st_mode)) << what;
            // For link.col too this is the inode of real.col, so the backup is a name of the file
            // and not of the link that leads to it.
            EXPECT_EQ(bak.st_ino == ino, !copy) << what;
            EXPECT_EQ(dir.read("vegu.bak"), "old palette\r\n") << what;
            // The next call has to find no vegu.bak, since it is expected to report Made again.
            fs::remove("vegu.bak");
        }
    }
}

// A rename would give vegu.col a new inode and leave other.col with the old palette. Writing into
// the existing file lets both names show the new one, which is what the unchanged inode and link
// count check.
TEST_F(ColourFile, FileWithAnotherNameIsWrittenInPlace) {
    struct Case {
        const char *what;
        std::string old;
        bool bak;
    };
    // The old file of 5000 bytes is longer than a palette, which has 45 lines of at most 61
    // characters. It must be cut to the new length, or old bytes would stay after the last line.
    const Case cases[] = {
        {"shorter old file", "old palette\r\n", false},
        {"longer old file", std::string(5000, 'x'), false},
        {"older vegu.bak stays", "old palette\r\n", true},
    };
    const std::string palette = saved_palette();
    for (const Case &c : cases) {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        put("vegu.col", c.old, 0640);
        fs::create_hard_link("vegu.col", "other.col");
        if (c.bak) dir.write("vegu.bak", "older\r\n");
        const ino_t ino = status_of("vegu.col").st_ino;
        // The old contents have no valid header, so the load leaves the built-in palette, and the
        // save writes the same bytes that saved_palette gave.
        LoadColours("vegu.col");

        ASSERT_EQ(SaveColours(report), 1) << c.what << ": " << report.save_fault;
        EXPECT_TRUE(report.last_save.in_place) << c.what;
        EXPECT_EQ(report.last_save.backup, c.bak ? platform::Backup::Kept : platform::Backup::Made) << c.what;
        EXPECT_EQ(files(), (std::map<std::string, std::string>{
                               {"vegu.col", palette}, {"other.col", palette}, {"vegu.bak", c.bak ? "older\r\n" : c.old}}))
            << c.what << ": the other name sees the new palette, and no temporary file is left";
        const struct stat col = status_of("vegu.col");
        EXPECT_EQ(col.st_ino, ino) << c.what;
        EXPECT_EQ(col.st_nlink, 2u) << c.what;
        EXPECT_EQ(col.st_mode & 07777, 0640u) << c.what;
        const struct stat bak = status_of("vegu.bak");
        // A hard link would be no backup here: the write in place changes the bytes behind all
        // names of the file, and the old palette would be gone from vegu.bak as well.
        EXPECT_NE(bak.st_ino, ino) << c.what << ": vegu.bak is a copy, not a third name";
        // An older vegu.bak keeps the mode it had, which this test did not set.
        if (!c.bak) {
            EXPECT_EQ(bak.st_mode & 07777, 0640u) << c.what;
        }
    }
}

// The file has two names here as well, but the other one is the backup. Writing in place would
// overwrite the old palette in both, so vegu.col is replaced and vegu.bak stays as the last name
// of the old file.
TEST_F(ColourFile, BackupThatIsTheOtherNameKeepsTheOldPalette) {
    dir.write("vegu.col", "old palette\r\n");
    fs::create_hard_link("vegu.col", "vegu.bak");
    ASSERT_EQ(SaveColours(report), 1) << report.save_fault;
    EXPECT_FALSE(report.last_save.in_place);
    EXPECT_EQ(report.last_save.backup, platform::Backup::Kept);
    EXPECT_EQ(dir.read("vegu.bak"), "old palette\r\n");
    EXPECT_EQ(dir.read("vegu.col").substr(0, Header.size()), Header);
}

// The name already holds part of the new palette when a write in place fails midway, so the old
// contents have to be put back into the same file. A vegu.bak made for this save has to go again.
TEST_F(ColourFile, FailedWriteInPlaceLeavesBothFilesAsTheyWere) {
    const auto &faults = WriteFaults;
    struct Before {
        std::string col;
        bool bak;
    };
    // Old files of 13 and of 5000 bytes: after a write that stops at 700 bytes, the first has to
    // be cut back to its length and the second has to get its overwritten start back.
    const Before befores[] = {{"old palette\r\n", false}, {std::string(5000, 'x'), false}, {"old palette\r\n", true}};
    for (const FileFault &c : faults) {
        for (const Before &before : befores) {
            for (const auto &[name, bytes] : files()) fs::remove_all(name);
            put("vegu.col", before.col, 0640);
            fs::create_hard_link("vegu.col", "other.col");
            if (before.bak) dir.write("vegu.bak", "older\r\n");
            const auto old = files();
            const ino_t ino = status_of("vegu.col").st_ino;
            platform::fail_file_step(c.step, c.err, c.after);
            const std::string what = std::string(c.what) + ", old file of " + std::to_string(before.col.size()) + " bytes" +
                                     (before.bak ? ", with vegu.bak" : "");
            EXPECT_EQ(SaveColours(report), 0) << what;
            // The report tells the way the save took even when the save failed.
            EXPECT_TRUE(report.last_save.in_place) << what;
            EXPECT_EQ(files(), old) << what;
            EXPECT_EQ(status_of("vegu.col").st_ino, ino) << what;
            EXPECT_NE(report.save_fault.find(std::strerror(c.err)), std::string::npos) << what << ": " << report.save_fault;
            platform::clear_file_faults();
        }
    }
}

TEST_F(ColourFile, SaveKeepsTheOwnerAndGroupOfTheOldFile) {
    // Changing a file's owner takes root's rights, so other users skip this test.
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
    for (bool link_refused : {false, true}) {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        put("vegu.col", "old palette\r\n", 0640);
        // The ids are plain numbers and need no account on the system. The group differs from that
        // of the process as well, so a new file does not have it by chance.
        ASSERT_EQ(chown("vegu.col", 12345, 12345), 0);
        const ino_t ino = status_of("vegu.col").st_ino;
        if (link_refused) platform::fail_file_step(platform::FileStep::Link, EXDEV);
        const char *what = link_refused ? "backup copied" : "backup linked";
        ASSERT_EQ(SaveColours(report), 1) << what << ": " << report.save_fault;
        EXPECT_FALSE(report.last_save.in_place) << what << ": root replaces the file in one step";
        for (const char *name : {"vegu.col", "vegu.bak"}) {
            const struct stat st = status_of(name);
            EXPECT_EQ(st.st_uid, 12345u) << what << ", " << name;
            EXPECT_EQ(st.st_gid, 12345u) << what << ", " << name;
            EXPECT_EQ(st.st_mode & 07777, 0640u) << what << ", " << name;
        }
        // A new inode means that vegu.col was replaced. Its owner, group and mode were therefore
        // given to a new file and not just left alone.
        EXPECT_NE(status_of("vegu.col").st_ino, ino) << what;
        EXPECT_EQ(status_of("vegu.bak").st_ino == ino, !link_refused) << what;
        EXPECT_EQ(dir.read("vegu.bak"), "old palette\r\n") << what;
    }
}

// SaveColours run by another user: a child process that takes the ids of user 12346 (group
// 12346, also a member of group 12345). Gives back what SaveColours returned and the line it made.
struct OtherUserSave {
    // 0 or 1 is what SaveColours gave back, 2 means the ids could not be taken, 3 that the message
    // could not be sent, and -1 that there was no pipe or the child did not exit normally.
    int result;
    std::string fault;
};
OtherUserSave save_as_other_user() {
    int out[2];
    if (pipe(out) != 0) return {-1, "no pipe"};
    const pid_t pid = fork();
    // The change of ids cannot be undone by the process that makes it, so it happens in a child
    // and the tests go on as root. The child has a copy of the parent's memory, with the palette,
    // the backend and a fault already set.
    if (pid == 0) {
        close(out[0]);
        const gid_t groups[] = {12345};
        int r = 2;
        FileReport report;
        // The order matters: setting the groups needs root's rights, and setuid gives them up. The
        // save runs only if the three calls succeed.
        if (setgroups(1, groups) == 0 && setgid(12346) == 0 && setuid(12346) == 0) r = SaveColours(report);
        // The report exists only in the child's memory, so its text has to go back through the
        // pipe; the number goes back as the exit code.
        const ssize_t n = write(out[1], report.save_fault.c_str(), report.save_fault.size());
        // _exit ends the child without running the exit handlers and destructors of static objects
        // it shares with the test program.
        _exit(n < 0 ? 3 : r);
    }
    // The parent closes its writing end, or the read loop below would not see the end of the data
    // after the child has gone.
    close(out[1]);
    std::string fault;
    char buf[128];
    // Reads until the pipe is closed and waits for the child after that, so the child cannot be
    // stuck on a full pipe while the parent waits.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) fault.append(buf, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fault};
}

TEST_F(ColourFile, SaveByAUserWhoIsNotTheOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "taking another user's ids needs root";
    // The other user has to create, link and rename files in this directory, and that depends on
    // the directory's mode, not on the mode of vegu.col.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    struct Case {
        const char *what;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        bool link_refused;
        const char *reason;  // null when the save succeeds
        bool in_place;
    };
    // The user can give a new file a group he belongs to, so his own file is replaced. He cannot
    // give it to another owner, so a file of user 12345 is written in place if the group may
    // write, and refused with mode 0644. With mode 0200 a hard link still makes the backup,
    // because it does not read the file; a copy would have to, and the save fails.
    const Case cases[] = {
        {"own file, in another group of the user's", 12346, 12345, 0660, false, nullptr, false},
        {"another user's file, writable through the group", 12345, 12345, 0664, false, nullptr, true},
        {"another user's file, not writable", 12345, 12345, 0644, false, "Permission denied", false},
        {"own file that cannot be read", 12346, 12346, 0200, false, nullptr, false},
        {"own file that cannot be read, no link allowed", 12346, 12346, 0200, true, "Permission denied", false},
    };
    const std::string palette = saved_palette();
    for (const Case &c : cases) {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        put("vegu.col", "old palette\r\n", c.mode);
        ASSERT_EQ(chown("vegu.col", c.uid, c.gid), 0);
        const auto old = files();
        const ino_t ino = status_of("vegu.col").st_ino;
        // Set before the fork, so the child inherits it.
        if (c.link_refused) platform::fail_file_step(platform::FileStep::Link, EXDEV);
        const OtherUserSave r = save_as_other_user();
        // What happens to the fault in the child does not change the parent's copy, so the parent
        // clears its own before the next case.
        platform::clear_file_faults();

        if (c.reason) {
            EXPECT_EQ(r.result, 0) << c.what;
            EXPECT_NE(r.fault.find(c.reason), std::string::npos) << c.what << ": " << r.fault;
            EXPECT_EQ(files(), old) << c.what;
            continue;
        }
        ASSERT_EQ(r.result, 1) << c.what << ": " << r.fault;
        EXPECT_EQ(files(), (std::map<std::string, std::string>{{"vegu.col", palette}, {"vegu.bak", "old palette\r\n"}}))
            << c.what;
        const struct stat col = status_of("vegu.col");
        EXPECT_EQ(col.st_uid, c.uid) << c.what;
        EXPECT_EQ(col.st_gid, c.gid) << c.what;
        EXPECT_EQ(col.st_mode & 07777, c.mode) << c.what;
        // The inode stays for a write in place and changes when the file is replaced; owner, group
        // and mode are the same as before either way.
        EXPECT_EQ(col.st_ino == ino, c.in_place) << c.what;
        // The backup is the old file where it can be; a copy keeps at least the group.
        const struct stat bak = status_of("vegu.bak");
        // When the file is replaced, vegu.bak is the old inode. When it is written in place,
        // vegu.bak must be a copy, and its owner is not checked since the user cannot give files
        // away.
        EXPECT_EQ(bak.st_ino == ino, !c.in_place) << c.what;
        EXPECT_EQ(bak.st_gid, c.gid) << c.what;
    }
}

TEST_F(ColourFile, TheUnfinishedFileIsTheOneBesideTheTarget) {
    vt::TempDir elsewhere;
    fs::create_symlink(elsewhere.file("real.col"), "vegu.col");
    // Stops between creating the new file and finishing it, the state in which a save could be
    // interrupted.
    platform::NewFile f;
    ASSERT_EQ(platform::create_new_file(f, "vegu.col"), 0);
    // create_new_file has followed the link: the name it keeps is the target's, and that target
    // does not exist yet.
    EXPECT_EQ(f.name, elsewhere.file("real.col"));
    EXPECT_EQ(entries(elsewhere.path()).size(), 1u) << "the temporary file is in the target's directory";
    // Takes no argument, so the file layer itself has to remember which temporary file is open.
    platform::remove_unfinished_file();
    EXPECT_TRUE(entries(elsewhere.path()).empty());
    // The temporary file is already gone at this point; discarding must cope with that and leave
    // the link alone.
    platform::discard_new_file(f);
    EXPECT_EQ(files().size(), 1u) << "vegu.col alone";
}

TEST(SaveFaultText, ALongReasonIsCutToOneLineOfTheBox) {
    // EOVERFLOW and ENOTRECOVERABLE have some of the longest texts of the system.
    for (int err : {EOVERFLOW, ENOTRECOVERABLE, ESHUTDOWN, ENOSPC}) {
        // This test has no fixture, so it clears old faults, changes the directory and selects a
        // backend by itself, and undoes this at the end of the round.
        platform::clear_file_faults();
        vt::TempDir d;
        const fs::path here = fs::current_path();
        fs::current_path(d.path());
        platform::VirtualBackend b;
        platform::select_backend(&b);
        platform::fail_file_step(platform::FileStep::Create, err);
        FileReport report;
        EXPECT_EQ(SaveColours(report), 0);
        // b is destroyed at the end of the round, so it must no longer be the selected backend by
        // then.
        platform::select_backend(nullptr);
        fs::current_path(here);
        EXPECT_LE(report.save_fault.size(), 76u) << report.save_fault;
        // rfind with position 0 looks for the text at the very start. These are 37 characters,
        // which leaves 39 of the 76 for the reason; the cut must come out of the reason and not
        // out of the file's name.
        EXPECT_EQ(report.save_fault.rfind(" New Pallet Not Written to vegu.col: ", 0), 0u) << report.save_fault;
    }
    platform::clear_file_faults();
}

// ---- Through the program ----

// The screen as text whenever a composition shows `needle`, for boxes that close again.
struct Watch {
    // seen keeps the latest screen that contained needle and is empty if there was none. A box
    // that has closed again by the end of the run can still be checked this way.
    std::string needle, seen;
    void operator()(const platform::VirtualBackend &v) {
        const std::string text = render::screen_text(v.screen);
        if (text.find(needle) != std::string::npos) seen = text;
    }
};

std::vector<platform::ScriptKey> keys(const char *list) {
    // A list that cannot be parsed is reported with the parser's message, and the test goes on
    // with whatever keys there are.
    std::vector<platform::ScriptKey> out;
    std::string error;
    EXPECT_TRUE(render::parse_key_list(list, out, error)) << error;
    return out;
}

TEST_F(ColourFile, FailedSaveIsShownAndEndsWithExitCode1) {
    dir.write("vegu.col", Header + "RED BLUE ; old\r\n");
    const auto old = files();
    platform::VirtualBackend v;
    // The failure box takes x; the save question comes again, and n leaves without a save.
    const auto script = keys("Alt-X y x n");
    v.keys.assign(script.begin(), script.end());
    Watch watch{"Not Written", ""};
    // std::ref lets the callback fill this watch; a copy would collect the screen where the test
    // cannot see it.
    v.on_screen_write = std::ref(watch);
    platform::fail_file_step(platform::FileStep::Write, ENOSPC, 900);
    const render::RunResult r = render::run_virtual(v, vegu_main, {});
    EXPECT_FALSE(r.stopped);
    // The run ends with n, a plain leave without saving, but the failed save before it still
    // decides the exit code.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(files(), old);
    // Had the box closed without a key, x would have gone to the question after it, and the script
    // would not have been used up in step.
    EXPECT_TRUE(v.keys.empty()) << "the message box waits for a key";
    ASSERT_FALSE(watch.seen.empty()) << "no message box said the save failed";
    const std::vector<std::string> rows = lines_of(watch.seen);
    // Row 12, counted from 0, is the middle one of the 25 rows.
    EXPECT_NE(rows[12].find("║ New Pallet Not Written to vegu.col: No space left on device. ║"), std::string::npos)
        << watch.seen;
}

TEST_F(ColourFile, SuccessfulSaveEndsWithExitCode0) {
    platform::VirtualBackend v;
    // The answer to the save question is a capital Y here and a small y in the other tests; both
    // save.
    const auto script = keys("Alt-X Y");
    v.keys.assign(script.begin(), script.end());
    const render::RunResult r = render::run_virtual(v, vegu_main, {});
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(dir.exists("vegu.col"));
}

TEST_F(ColourFile, HandMadeFileLoadsThroughTheCommandLine) {
    // Its entries are 10 on 6 and 14 on 14. Both differ from the built-in 15 on 1, so the second
    // pair of a case shows whether vegu.col was read.
    dir.write("vegu.col", Header + ";\r\nlightgreen, Brown ; hand-made\r\nYELLOW\tyellow;\r\n");
    dir.write("my.col", Header + "darkgray,LIGHTCYAN;\r\n");
    struct Case {
        std::vector<std::string> words;
        std::vector<std::pair<int, int>> first;
    };
    // Without words vegu.col is read. A file named on the command line is read instead of it, not
    // on top of it: my.col has one line, and entry 1 is then the built-in 15 on 1 and not the 14
    // on 14 of vegu.col.
    const Case cases[] = {
        {{}, {{10, 6}, {14, 14}}},
        {{"my.col"}, {{8, 11}, {15, 1}}},
        {{"my.col", "MODE=MAKE"}, {{8, 11}, {15, 1}}},
        {{"mode=make"}, {{15, 1}, {15, 1}}},  // a mode word alone reads no colour file
    };
    for (const Case &c : cases) {
        platform::VirtualBackend v;
        const render::RunResult r = render::run_virtual(v, vegu_main, c.words);
        EXPECT_TRUE(r.stopped) << "the editing loop waits for a key";
        // A run that stops in the loop leaves its windows and control file open.
        platform::select_backend(&v);
        // The run used v, so v is selected again while its control file and windows are closed.
        // After that the fixture's backend comes back, before v is destroyed at the end of the
        // round.
        CloseControl();
        CloseAllWindows();
        platform::select_backend(&b);
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(int(CM[i]), c.first[i].first) << "entry " << i << ", " << c.words.size() << " words";
            EXPECT_EQ(int(GM[i]), c.first[i].second) << "entry " << i << ", " << c.words.size() << " words";
        }
        // Keeps a file of this name from one run out of the next; it is no error if there is none.
        fs::remove("insdemo.ins");
    }
}

// Through the headless runner, in a directory of the test's own.
TEST(ColourFileRunner, SaveWritesTheDateOfTheRun) {
    vt::TempDir d;
    // The option gives the date as year, month, day, while platform::Date has the day before the
    // month. The date line must come out as day 5 of month 3.
    const vt::Render r = vt::render({"--dir", d.path(), "--type", "Alt-X y", "--date", "2026-03-05"});
    EXPECT_EQ(r.output, "exit 0\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = lines_of(d.read("vegu.col"));
    ASSERT_EQ(lines.size(), 45u);
    EXPECT_EQ(vt::printable(lines[2]), vt::printable(std::string("; цвета созданы : 5 марта 2026 года"_866) + "\r\n"));
    // The directory was empty before the run, so there was no old palette to back up.
    EXPECT_FALSE(d.exists("vegu.bak"));
}

TEST(ColourFileRunner, DirectoryNamedVeguColIsReportedAndEndsWithCode1) {
    vt::TempDir d;
    fs::create_directory(d.file("vegu.col"));
    // The keys end after y, so the run stops at the message box that waits for one, and its screen
    // is written to out.txt with the box still open.
    const vt::Render waiting = vt::render({"--dir", d.path(), "--type", "Alt-X y", "--text", d.file("out.txt")});
    EXPECT_EQ(waiting.output, "stopped: waiting for a key\n");
    const std::vector<std::string> rows = lines_of(d.read("out.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_NE(rows[12].find("║ New Pallet Not Written to vegu.col: Is a directory. ║"), std::string::npos)
        << d.read("out.txt");

    // The same run with two more keys: Enter closes the box, and n answers the question that comes
    // again by leaving without a save.
    const vt::Render ended = vt::render({"--dir", d.path(), "--type", "Alt-X y Enter n"});
    EXPECT_EQ(ended.output, "exit 1\n");
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(fs::is_directory(d.file("vegu.col")));
    EXPECT_FALSE(d.exists("vegu.bak"));
    // out.txt is from the first run, which wrote it into this directory. A temporary file left by
    // either of the two failed saves would make the count 3 or more.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator{}), 2)
        << "vegu.col and out.txt, and no file left behind";
}

}  // namespace
