// The runner's key lists and control-file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/platform.h"
#include "render/key_list.h"
#include "support/screen.h"

namespace {

// One token of a key list and the single key it must give. The code is laid out as the BIOS does
// it, scan code in the high byte and character in the low: 0x1C0D is scan code 1C with character
// 0D, and Up has no character, so its low byte is 0.
struct KeyCase {
    const char *list;
    int code;
    bool ahead;
};

// A plus sign before another key sets ahead, while a plus alone is the key that types it, so "++"
// is that key with ahead set. Upper and lower case share a scan code and differ in the character,
// 0x1579 and 0x1559. Cyrillic letters carry their CP866 byte under the scan code of their key.
TEST(KeyList, NamesCharactersAndCodes) {
    // clang-format off
    const KeyCase cases[] = {
        {"Up", 0x4800, false},     {"PgDn", 0x5100, false},   {"Enter", 0x1C0D, false},
        {"Esc", 0x011B, false},    {"Backspace", 0x0E08, false}, {"Tab", 0x0F09, false},
        {"F1", 0x3B00, false},     {"Alt-X", 0x2D00, false},  {"Alt-C", 0x2E00, false},
        {"Space", 0x3920, false},  {"y", 0x1579, false},      {"Y", 0x1559, false},
        {"n", 0x316E, false},      {"8", 0x0938, false},      {"+", 0x0D2B, false},
        {"+x", 0x2D78, true},      {"++", 0x0D2B, true},      {"0x1c0d", 0x1C0D, false},
        {"0x0", 0x0000, false},    {"й", 0x10A9, false},      {"Ж", 0x2786, false},
        {"ё", 0x29F1, false},      {"я", 0x2CEF, false},
    };
    // clang-format on
    for (const KeyCase &c : cases) {
        std::vector<platform::ScriptKey> keys;
        std::string error;
        ASSERT_TRUE(render::parse_key_list(c.list, keys, error)) << c.list << ": " << error;
        ASSERT_EQ(keys.size(), 1u) << c.list;
        EXPECT_EQ(keys[0].code, c.code) << c.list;
        EXPECT_EQ(keys[0].ahead, c.ahead) << c.list;
    }
}

// Leading, trailing and repeated blanks, tabs included, must not produce empty keys: three tokens
// give three entries.
TEST(KeyList, BlanksSeparateAndBreakIsAKeyOfItsOwn) {
    std::vector<platform::ScriptKey> keys;
    std::string error;
    ASSERT_TRUE(render::parse_key_list("  Right\tBreak  +Enter ", keys, error));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].code, 0x4D00);
    EXPECT_TRUE(keys[1].brk);
    EXPECT_TRUE(keys[2].ahead);
}

// The valid key in front shows that one bad token fails the whole list. The bad ones are a
// misspelt name, five hex digits, no hex digits after 0x, two characters that form no name, and a
// character CP866 lacks.
TEST(KeyList, UnknownKeysAreNamed) {
    for (const char *bad : {"Upp", "0x12345", "0xZZ", "ab", "€"}) {
        std::vector<platform::ScriptKey> keys;
        std::string error;
        EXPECT_FALSE(render::parse_key_list(std::string("Up ") + bad, keys, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// A mouse token stands for the events of its gesture, each carried by its code.
TEST(KeyList, MouseEventsAtTheirPlaces) {
    using platform::Mouse;
    using K = platform::MouseKind;
    using B = platform::MouseButton;
    struct MouseCase {
        const char *list;
        std::vector<Mouse> events;
        bool ahead = false;
    };
    // The opposite corners of the screen are both accepted. A drag gives three events, and its
    // release is at the second place, not the first. Wheel events are expected with the left
    // button. A two-digit number may start with a zero, so 07 is row 7.
    const MouseCase cases[] = {
        {"Click@1,1", {{K::Press, B::Left, 1, 1}, {K::Release, B::Left, 1, 1}}},
        {"Click@80,25", {{K::Press, B::Left, 80, 25}, {K::Release, B::Left, 80, 25}}},
        {"RightClick@40,12", {{K::Press, B::Right, 40, 12}, {K::Release, B::Right, 40, 12}}},
        {"WheelUp@5,07", {{K::WheelUp, B::Left, 5, 7}}},
        {"WheelDown@79,2", {{K::WheelDown, B::Left, 79, 2}}},
        {"Drag@10,3:12,20", {{K::Press, B::Left, 10, 3}, {K::Drag, B::Left, 12, 20}, {K::Release, B::Left, 12, 20}}},
        {"+Click@3,4", {{K::Press, B::Left, 3, 4}, {K::Release, B::Left, 3, 4}}, true},
    };
    for (const MouseCase &c : cases) {
        std::vector<platform::ScriptKey> keys;
        std::string error;
        ASSERT_TRUE(render::parse_key_list(c.list, keys, error)) << c.list << ": " << error;
        std::vector<Mouse> events;
        for (const platform::ScriptKey &k : keys) {
            // Decodes the key code back into its event; a code that is no mouse event gives an
            // empty result, which must be caught before it is dereferenced below.
            const auto m = platform::mouse_of(k.code);
            ASSERT_TRUE(m) << c.list << ": code " << k.code;
            // The plus covers the whole gesture: both the press and the release of "+Click@3,4"
            // must have ahead set.
            EXPECT_EQ(k.ahead, c.ahead) << c.list;
            EXPECT_FALSE(k.brk) << c.list;
            events.push_back(*m);
        }
        EXPECT_EQ(events, c.events) << c.list;
    }

    // Between keys, in order; '@' alone is still the key that types it.
    std::vector<platform::ScriptKey> keys;
    std::string error;
    // A wheel token is a single event, so the four tokens give exactly four keys and the indexes
    // below match their order.
    ASSERT_TRUE(render::parse_key_list("Up WheelDown@1,1 @ Enter", keys, error)) << error;
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].code, 0x4800);
    EXPECT_TRUE(platform::mouse_of(keys[1].code));
    EXPECT_EQ(keys[2].code, 0x0340);
    EXPECT_EQ(keys[3].code, 0x1C0D);
}

// A mouse token with no place, a place off the screen or the wrong number of places: the
// message names the token and the form it takes.
TEST(KeyList, MouseEventsOffTheScreenAreRefused) {
    // A token that must be refused, and the form that the message must show for it. The places lie
    // just outside columns 1 to 80 and rows 1 to 25, or carry a sign, a third digit, letters, or
    // too few or too many numbers.
    struct Bad {
        const char *token;
        const char *form;
    };
    // clang-format off
    const Bad bad[] = {
        {"Click", "Click@COL,ROW"},           {"Click@", "Click@COL,ROW"},
        {"Click@0,1", "Click@COL,ROW"},       {"Click@81,1", "Click@COL,ROW"},
        {"Click@1,26", "Click@COL,ROW"},      {"Click@1,0", "Click@COL,ROW"},
        {"Click@1", "Click@COL,ROW"},         {"Click@1,1,1", "Click@COL,ROW"},
        {"Click@-1,1", "Click@COL,ROW"},      {"Click@+1,1", "Click@COL,ROW"},
        {"Click@001,1", "Click@COL,ROW"},     {"Click@1,1:2,2", "Click@COL,ROW"},
        {"RightClick@x,y", "RightClick@COL,ROW"}, {"+WheelUp@99,1", "WheelUp@COL,ROW"},
        {"WheelDown@,", "WheelDown@COL,ROW"}, {"Drag@1,1", "Drag@COL,ROW:COL,ROW"},
        {"Drag@1,1:", "Drag@COL,ROW:COL,ROW"}, {"Drag@1,1:81,1", "Drag@COL,ROW:COL,ROW"},
        {"Drag@1,1:2,2:3,3", "Drag@COL,ROW:COL,ROW"},
    };
    // clang-format on
    for (const Bad &b : bad) {
        std::vector<platform::ScriptKey> keys;
        std::string error;
        EXPECT_FALSE(render::parse_key_list(std::string("Up ") + b.token, keys, error)) << b.token;
        // The message names the token without its plus sign: "+WheelUp@99,1" is reported as
        // 'WheelUp@99,1'.
        const std::string token = b.token[0] == '+' ? b.token + 1 : b.token;
        // The quotes matter: without them a bare Click would be found inside the form
        // Click@COL,ROW even if the token itself were not named.
        EXPECT_NE(error.find("'" + token + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(b.form), std::string::npos) << error;
        EXPECT_NE(error.find("1-80"), std::string::npos) << error;
    }
    // Other spellings are no mouse events at all.
    std::vector<platform::ScriptKey> keys;
    std::string error;
    // Event names are case-sensitive, so this token gets the ordinary unknown key message, with no
    // form suggested.
    EXPECT_FALSE(render::parse_key_list("click@1,1", keys, error));
    EXPECT_EQ(error, "unknown key 'click@1,1'");
}

TEST(ControlLine, RecordedAndHandWrittenForms) {
    struct Line {
        const char *text;
        bool ok;
        int key;
        unsigned delay;
        const char *comment;
    };
    // The key is hexadecimal and the delay decimal, separated by a tab or a comma; the comment
    // follows the semicolon and loses its line ending. A line with the key alone is valid, with
    // delay 0 and an empty comment. FFFF is read as -1.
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
        // For a refused line only ok is checked; the other fields are not part of what is promised
        // here.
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
    ASSERT_TRUE(render::parse_key_list("Enter 0xFFFF 0x0000 Break +0xFFFF 0x8000", keys, error)) << error;
    m.b.keys.assign(keys.begin(), keys.end());
    // These four reads take Enter, 0xFFFF, 0x0000 and Break, which leaves +0xFFFF and 0x8000
    // waiting.
    for (int expected : {0x1C0D, -1, -1, -1}) EXPECT_EQ(platform::bioskey(0), expected);
    // An argument of 1 looks at the waiting key without removing it, so the read after it gets the
    // same +0xFFFF.
    EXPECT_EQ(platform::bioskey(1), -1);
    EXPECT_EQ(platform::bioskey(0), -1);
    // The code comes back as 32768, not as the negative number a signed 16-bit value would give.
    EXPECT_EQ(platform::bioskey(0), 0x8000);
}

// The hexadecimal key code both control-file lines and the runner's 0xNNNN are read with.
TEST(HexCode, OneToFourDigitsOfEitherCaseAtTheStart) {
    struct Case {
        const char *text;
        int code;  // -1: not a key code
        std::size_t used;
    };
    // Reading stops at the first character that is not a hex digit, and a fifth digit makes the
    // whole text invalid instead of being left over. "0x12" gives 0 with one character used, so a
    // caller that accepts the 0x prefix has to skip it first.
    const Case cases[] = {
        {"1c0D", 0x1C0D, 4}, {"FFFF\t500", 0xFFFF, 4}, {"0", 0x0, 1},    {"a;b", 0xA, 1},
        {"123,5", 0x123, 3}, {"4D00x", 0x4D00, 4},     {"", -1, 0},      {"g1", -1, 0},
        {";1", -1, 0},       {"12345", -1, 0},         {"0x12", 0x0, 1},
    };
    for (const Case &c : cases) {
        // No case expects 99, so a successful call that forgets to set used is noticed.
        std::size_t used = 99;
        const std::optional<int> code = keys::hex_code(c.text, used);
        // Valid codes run from 0 to 0xFFFF, so -1 can stand for no code without clashing with one.
        EXPECT_EQ(code.value_or(-1), c.code) << "text: " << c.text;
        if (code) {
            EXPECT_EQ(used, c.used) << "text: " << c.text;
        }
    }
}

}  // namespace
