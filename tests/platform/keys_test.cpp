// The runner's key lists and control-file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "render/runner.h"
#include "support/screen.h"

namespace {

struct Case {
    const char *list;
    int code;
    bool ahead;
};

TEST(KeyList, NamesCharactersAndCodes) {
    const Case cases[] = {
        {"Up", 0x4800, false},     {"PgDn", 0x5100, false},   {"Enter", 0x1C0D, false},
        {"Esc", 0x011B, false},    {"Backspace", 0x0E08, false}, {"Tab", 0x0F09, false},
        {"F1", 0x3B00, false},     {"Alt-X", 0x2D00, false},  {"Alt-C", 0x2E00, false},
        {"Space", 0x3920, false},  {"y", 0x1579, false},      {"Y", 0x1559, false},
        {"n", 0x316E, false},      {"8", 0x0938, false},      {"+", 0x0D2B, false},
        {"+x", 0x2D78, true},      {"++", 0x0D2B, true},      {"0x1c0d", 0x1C0D, false},
        {"0x0", 0x0000, false},    {"й", 0x10A9, false},      {"Ж", 0x2786, false},
        {"ё", 0x29F1, false},      {"я", 0x2CEF, false},
    };
    for (const Case &c : cases) {
        std::vector<platform::ScriptKey> keys;
        std::string error;
        ASSERT_TRUE(platform::parse_key_list(c.list, keys, error)) << c.list << ": " << error;
        ASSERT_EQ(keys.size(), 1u) << c.list;
        EXPECT_EQ(keys[0].code, c.code) << c.list;
        EXPECT_EQ(keys[0].ahead, c.ahead) << c.list;
    }
}

TEST(KeyList, BlanksSeparateAndBreakIsAKeyOfItsOwn) {
    std::vector<platform::ScriptKey> keys;
    std::string error;
    ASSERT_TRUE(platform::parse_key_list("  Right\tBreak  +Enter ", keys, error));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].code, 0x4D00);
    EXPECT_TRUE(keys[1].brk);
    EXPECT_TRUE(keys[2].ahead);
}

TEST(KeyList, UnknownKeysAreNamed) {
    for (const char *bad : {"Upp", "0x12345", "0xZZ", "ab", "€"}) {
        std::vector<platform::ScriptKey> keys;
        std::string error;
        EXPECT_FALSE(platform::parse_key_list(std::string("Up ") + bad, keys, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

TEST(ControlLine, RecordedAndHandWrittenForms) {
    struct Line { const char *text; bool ok; int key; unsigned delay; const char *comment; };
    const Line lines[] = {
        {"4800\t500\t;\r\n", true, 0x4800, 500, ""},
        {"4d00\t500\t;\r\n", true, 0x4D00, 500, ""},
        {"4800,500;\r\n", true, 0x4800, 500, ""},
        {"2E00\t1\t;Demo\r\n", true, 0x2E00, 1, "Demo"},
        {"FFFF\t500\t;\r\n", true, -1, 500, ""},
        {"1C0D", true, 0x1C0D, 0, ""},
        {"zz\t500\t;\r\n", false, 0, 0, ""},
        {"12345\t500\t;\r\n", false, 0, 0, ""},
        {"\r\n", false, 0, 0, ""},
    };
    for (const Line &l : lines) {
        const ControlLine c = ParseControlLine(l.text);
        EXPECT_EQ(c.ok, l.ok) << l.text;
        if (!l.ok) continue;
        EXPECT_EQ(c.key, l.key) << l.text;
        EXPECT_EQ(c.delay, l.delay) << l.text;
        EXPECT_EQ(std::string(c.comment), l.comment) << l.text;
    }
}

// A 16-bit key code: the keyboard's FFFF is -1, as are a code of 0 and a Break.
TEST(VirtualKeyboard, KeyCodesAreSixteenBits) {
    vt::Machine m;
    std::vector<platform::ScriptKey> keys;
    std::string error;
    ASSERT_TRUE(platform::parse_key_list("Enter 0xFFFF 0x0000 Break +0xFFFF 0x8000", keys, error)) << error;
    m.b.keys.assign(keys.begin(), keys.end());
    for (int expected : {0x1C0D, -1, -1, -1}) EXPECT_EQ(platform::bioskey(0), expected);
    EXPECT_EQ(platform::bioskey(1), -1);
    EXPECT_EQ(platform::bioskey(0), -1);
    EXPECT_EQ(platform::bioskey(0), 0x8000);
}

// The hexadecimal key code both control-file lines and the runner's 0xNNNN are read with.
TEST(HexCode, OneToFourDigitsOfEitherCaseAtTheStart) {
    struct Case {
        const char *text;
        int code;       // -1: not a key code
        std::size_t used;
    };
    const Case cases[] = {
        {"1c0D", 0x1C0D, 4}, {"FFFF\t500", 0xFFFF, 4}, {"0", 0x0, 1},     {"a;b", 0xA, 1},
        {"123,5", 0x123, 3}, {"4D00x", 0x4D00, 4},     {"", -1, 0},       {"g1", -1, 0},
        {";1", -1, 0},       {"12345", -1, 0},         {"0x12", 0x0, 1},
    };
    for (const Case &c : cases) {
        std::size_t used = 99;
        const std::optional<int> code = keys::hex_code(c.text, used);
        EXPECT_EQ(code.value_or(-1), c.code) << "text: " << c.text;
        if (code) {
            EXPECT_EQ(used, c.used) << "text: " << c.text;
        }
    }
}

}  // namespace
