// The terminal's bytes as BIOS key codes, without a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal/colour_policy.h"
#include "platform/terminal/decode.h"
#include "support/screen.h"

namespace {

using term::Decode;

// The keys and mouse reports that reads of these bytes give, read after read as the key wait
// does: "" stands for the wait for the rest of a sequence running out, and so does the end of
// the reads.
std::vector<term::Decoded> decoded(const std::vector<std::string> &reads) {
    std::vector<term::Decoded> out;
    std::vector<std::uint8_t> buf;
    auto drain = [&](bool timed_out) {
        for (;;) {
            const auto d = term::decode_key(buf, timed_out);
            if (d.what == Decode::NeedMore) return;
            if (d.what == Decode::Key || d.what == Decode::Mouse) out.push_back(d);
            buf.erase(buf.begin(), buf.begin() + long(d.used));
            if (buf.empty()) return;
        }
    };
    for (const std::string &r : reads) {
        if (r.empty()) {
            drain(true);
            continue;
        }
        buf.insert(buf.end(), r.begin(), r.end());
        drain(false);
    }
    drain(true);
    return out;
}

// The keys alone; a mouse report among them counts as the code -1.
std::vector<int> keys_of(const std::vector<std::string> &reads) {
    std::vector<int> keys;
    for (const term::Decoded &d : decoded(reads)) keys.push_back(d.what == Decode::Key ? d.key : -1);
    return keys;
}

const char *const kind_names[] = {"Press", "Release", "Drag", "WheelUp", "WheelDown"};
const char *const button_names[] = {"Left", "Middle", "Right"};

// Keys and mouse reports as words: "key 4800", "Press Left 10,5".
std::vector<std::string> events_of(const std::vector<std::string> &reads) {
    std::vector<std::string> out;
    for (const term::Decoded &d : decoded(reads)) {
        char buf[64];
        if (d.what == Decode::Key) std::snprintf(buf, sizeof buf, "key %04X", unsigned(d.key));
        else
            std::snprintf(buf, sizeof buf, "%s %s %d,%d", kind_names[int(d.mouse.kind)], button_names[int(d.mouse.button)],
                          d.mouse.x, d.mouse.y);
        out.push_back(buf);
    }
    return out;
}

std::string describe(const std::vector<std::string> &reads) {
    std::string s;
    for (const std::string &r : reads) s.append("[").append(vt::printable(r)).append("]");
    return s;
}

constexpr int Break = platform::kBreakKey;
constexpr int Suspend = term::kSuspendKey;

struct KeyCase {
    std::vector<std::string> reads;
    std::vector<int> keys;
};

// clang-format off
const KeyCase key_cases[] = {
    // Cursor keys, normal and application mode, with and without modifiers.
    {{"\x1b[A"}, {0x4800}},      {{"\x1bOA"}, {0x4800}},  {{"\x1b[B"}, {0x5000}},
    {{"\x1b[C"}, {0x4D00}},      {{"\x1b[D"}, {0x4B00}},  {{"\x1bOD"}, {0x4B00}},
    {{"\x1b[1;2B"}, {0x5000}},   {{"\x1b[1;5A"}, {0x4800}},
    // Home, End, PgUp, PgDn, Ins, Del in the forms terminals send them.
    {{"\x1b[H"}, {0x4700}},      {{"\x1bOH"}, {0x4700}},  {{"\x1b[1~"}, {0x4700}},
    {{"\x1b[7~"}, {0x4700}},     {{"\x1b[F"}, {0x4F00}},  {{"\x1bOF"}, {0x4F00}},
    {{"\x1b[4~"}, {0x4F00}},     {{"\x1b[8~"}, {0x4F00}}, {{"\x1b[5~"}, {0x4900}},
    {{"\x1b[6~"}, {0x5100}},     {{"\x1b[2~"}, {0x5200}}, {{"\x1b[3~"}, {0x5300}},
    // F1: xterm, rxvt and vt220, the Linux console, kitty.
    {{"\x1bOP"}, {0x3B00}},      {{"\x1b[11~"}, {0x3B00}}, {{"\x1b[[A"}, {0x3B00}},
    {{"\x1b[P"}, {0x3B00}},      {{"\x1b[1;2P"}, {0x3B00}}, {{"\x1b[12~"}, {0x3C00}},
    // Enter, Backspace, Tab.
    {{"\r"}, {0x1C0D}},          {{"\n"}, {0x1C0D}},      {{"\x7f"}, {0x0E08}},
    {{"\x08"}, {0x0E08}},        {{"\t"}, {0x0F09}},
    // Characters with the scan codes of their keys; digits and y as the editor reads them.
    {{"y"}, {0x1579}},           {{"Y"}, {0x1559}},       {{"8"}, {0x0938}},
    {{" "}, {0x3920}},           {{"ab"}, {0x1E61, 0x3062}},
    // Cyrillic typed in UTF-8: the key of the Russian layout and the code page 866 byte.
    {{"\xd0\xb4"}, {0x26A4}},    {{"\xd0\xaf"}, {0x2C9F}}, {{"\xd1\x91"}, {0x29F1}},
    {{"\xd0", "\xb4"}, {0x26A4}},  // split between two reads
    {{"\xd0\xb4\xd0\xb0"}, {0x26A4, 0x21A0}},
    // Esc: alone once nothing follows; Esc Esc is two; Esc + letter is Alt and the letter.
    {{"\x1b"}, {0x011B}},        {{"\x1b", ""}, {0x011B}},  {{"\x1b\x1b"}, {0x011B, 0x011B}},
    {{"\x1b", "", "x"}, {0x011B, 0x2D78}},
    {{"\x1bx"}, {0x2D00}},       {{"\x1bX"}, {0x2D00}},   {{"\x1b", "x"}, {0x2D00}},
    {{"\x1b" "c"}, {0x2E00}},    {{"\x1b\x1b[A"}, {0x011B, 0x4800}},
    // Sequences split between reads.
    {{"\x1b[", "A"}, {0x4800}},  {{"\x1b[1", "1~"}, {0x3B00}}, {{"\x1b", "[", "6~"}, {0x5100}},
    // Ctrl-C is the break key, Ctrl-Z suspends; other control letters keep their BIOS codes.
    {{"\x03"}, {Break}},         {{"\x01"}, {0x1E01}},    {{"\x1a"}, {Suspend}},
    {{"\x19"}, {0x1519}},
    // The kitty keyboard protocol.
    {{"\x1b[27u"}, {0x011B}},    {{"\x1b[120;3u"}, {0x2D00}}, {{"\x1b[99;3u"}, {0x2E00}},
    {{"\x1b[99;5u"}, {Break}},   {{"\x1b[122;5u"}, {Suspend}},   {{"\x1b[13u"}, {0x1C0D}},   {{"\x1b[9u"}, {0x0F09}},
    {{"\x1b[127u"}, {0x0E08}},   {{"\x1b[121;1u"}, {0x1579}}, {{"\x1b[1076u"}, {0x26A4}},
    {{"\x1b[120:88;3u"}, {0x2D00}},
    // The terminal's reports and unknown sequences are no keys, and take nothing after them.
    {{"\x1b[?1u"}, {}},          {{"\x1b[?62;22c"}, {}},   {{"\x1b[?1u\x1b[A"}, {0x4800}},
    {{"\x1b[99~"}, {}},          {{"\x1b[200~y"}, {0x1579}}, {{"\x1b[1;2", ""}, {}},
    {{"\xff"}, {}},              {{"\x1b[3\x01"}, {0x1E01}},
    // Device control strings are answers, whole or split; ESC P alone is Alt-P.
    {{"\x1bP1$r0;48:2::1:2:3m\x1b\\"}, {}},  {{"\x1bP1$r48;2", ";1;2;3m\x1b\\y"}, {0x1579}},
    {{"\x1bP", ""}, {0x1900}},
    // Alt sent as the eighth bit, in UTF-8: a Latin-1 letter is Alt with its 7-bit letter.
    {{"\xc3\xb8"}, {0x2D00}},     {{"\xc3\x98"}, {0x2D00}},  {{"\xc3\xa3"}, {0x2E00}},
    {{"\xc3", "\xb8"}, {0x2D00}}, {{"\xc3\xb5"}, {0x1600}},
};
// clang-format on

TEST(TerminalDecode, BytesGiveTheirKeys) {
    for (const KeyCase &c : key_cases) EXPECT_EQ(keys_of(c.reads), c.keys) << "reads: " << describe(c.reads);
}

struct MouseCase {
    std::vector<std::string> reads;
    std::vector<std::string> events;
};

// clang-format off
const MouseCase mouse_cases[] = {
    // SGR reports: a press, a release, each button; the place in terminal cells.
    {{"\x1b[<0;10;5M"}, {"Press Left 10,5"}},     {{"\x1b[<0;10;5m"}, {"Release Left 10,5"}},
    {{"\x1b[<1;3;4M"}, {"Press Middle 3,4"}},     {{"\x1b[<2;3;4M"}, {"Press Right 3,4"}},
    {{"\x1b[<2;3;4m"}, {"Release Right 3,4"}},
    // Motion with a button held is a drag; with none it is nothing.
    {{"\x1b[<32;11;5M"}, {"Drag Left 11,5"}},     {{"\x1b[<34;11;5M"}, {"Drag Right 11,5"}},
    {{"\x1b[<35;11;5M"}, {}},
    // The wheel, up and down; sideways is nothing, and so is a release of the wheel.
    {{"\x1b[<64;1;1M"}, {"WheelUp Left 1,1"}},    {{"\x1b[<65;80;25M"}, {"WheelDown Left 80,25"}},
    {{"\x1b[<66;1;1M"}, {}},                      {{"\x1b[<64;1;1m"}, {}},
    // Shift, Alt and Ctrl held with the mouse change nothing.
    {{"\x1b[<4;10;5M"}, {"Press Left 10,5"}},     {{"\x1b[<24;10;5m"}, {"Release Left 10,5"}},
    {{"\x1b[<80;2;2M"}, {"WheelUp Left 2,2"}},    {{"\x1b[<44;2;2M"}, {"Drag Left 2,2"}},
    // Places far beyond 80 x 25, on a big terminal.
    {{"\x1b[<0;300;120M"}, {"Press Left 300,120"}}, {{"\x1b[<0;2000;1000m"}, {"Release Left 2000,1000"}},
    // Cut between reads, anywhere; cut and never ended: dropped, and what comes next is read.
    {{"\x1b[<0;1", "0;5M"}, {"Press Left 10,5"}},  {{"\x1b", "[<", "0;10;5", "m"}, {"Release Left 10,5"}},
    {{"\x1b[", "<64;1;1M"}, {"WheelUp Left 1,1"}}, {{"\x1b[<0;10", ""}, {}},
    {{"\x1b[<0;10", "", "y"}, {"key 1579"}},
    // Among keys, and one after another.
    {{"\x1b[A\x1b[<0;10;5m\x1b[B"}, {"key 4800", "Release Left 10,5", "key 5000"}},
    {{"\x1b[<0;2;3M\x1b[<32;4;3M\x1b[<0;4;3m"}, {"Press Left 2,3", "Drag Left 4,3", "Release Left 4,3"}},
    // Broken reports are dropped whole, and take nothing after them.
    {{"\x1b[<0;10M"}, {}},          {{"\x1b[<0;;5M"}, {}},        {{"\x1b[<;10;5M"}, {}},
    {{"\x1b[<0;0;5M"}, {}},         {{"\x1b[<0;10;5;7M"}, {}},    {{"\x1b[<0;10:1;5M"}, {}},
    {{"\x1b[<0;10;5 M"}, {}},       {{"\x1b[<128;1;1M"}, {}},     {{"\x1b[<0;10;5My"}, {"Press Left 10,5", "key 1579"}},
    {{"\x1b[<0;1<0;5M"}, {}},       {{"\x1b[<0;10;5\x01"}, {"key 1E01"}},
    // The X10 form, each byte 32 more than its value: a release says no button.
    {{"\x1b[M !!"}, {"Press Left 1,1"}},          {{"\x1b[M\"*%"}, {"Press Right 10,5"}},
    {{"\x1b[M#*%"}, {"Release Left 10,5"}},       {{"\x1b[M`*%"}, {"WheelUp Left 10,5"}},
    {{"\x1b[M@*%"}, {"Drag Left 10,5"}},          {{"\x1b[MC*%"}, {}},
    {{"\x1b[M", " *%"}, {"Press Left 10,5"}},     {{"\x1b[M ", ""}, {}},
    {{"\x1b[M\xff\xff\xff"}, {}},
};
// clang-format on

TEST(TerminalDecode, MouseReportsGiveTheirEvents) {
    for (const MouseCase &c : mouse_cases) EXPECT_EQ(events_of(c.reads), c.events) << "reads: " << describe(c.reads);
}

// The backend's step from the terminal's cells to the 80 x 25 screen.
TEST(TerminalDecode, MouseReportsComeOntoTheScreen) {
    using platform::MouseButton;
    using platform::MouseKind;
    struct Case {
        MouseKind kind;
        int x, y, left, top;
        int col, row;  // 0: nothing
    };
    // clang-format off
    const Case cases[] = {
        {MouseKind::Press, 1, 1, 0, 0, 1, 1},        {MouseKind::Press, 80, 25, 0, 0, 80, 25},
        {MouseKind::Press, 11, 4, 10, 3, 1, 1},      {MouseKind::Press, 90, 28, 10, 3, 80, 25},
        {MouseKind::Press, 10, 4, 10, 3, 0, 0},      {MouseKind::Press, 91, 28, 10, 3, 0, 0},
        {MouseKind::Press, 81, 1, 0, 0, 0, 0},       {MouseKind::WheelUp, 50, 29, 10, 3, 0, 0},
        {MouseKind::WheelDown, 50, 28, 10, 3, 40, 25},
        // A drag or a release off the screen comes on its nearest edge.
        {MouseKind::Drag, 5, 10, 10, 3, 1, 7},       {MouseKind::Drag, 200, 2, 10, 3, 80, 1},
        {MouseKind::Release, 300, 120, 10, 3, 80, 25}, {MouseKind::Release, 81, 26, 0, 0, 80, 25},
    };
    // clang-format on
    for (const Case &c : cases) {
        const term::MouseReport r{c.kind, MouseButton::Right, c.x, c.y};
        const auto m = term::on_screen(r, c.left, c.top);
        SCOPED_TRACE(std::string(kind_names[int(c.kind)]) + " at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                     ", screen from " + std::to_string(c.left) + "," + std::to_string(c.top));
        if (c.col == 0) {
            EXPECT_FALSE(m);
            continue;
        }
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, (platform::Mouse{c.kind, MouseButton::Right, c.col, c.row}));
    }
}

TEST(TerminalDecode, IncompleteSequencesWaitForMore) {
    for (const char *s : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xd0", "\xe2\x94", "\x1b[<0;10;5", "\x1b[M!"}) {
        const std::string b = s;
        const auto d = term::decode_key(std::span(reinterpret_cast<const std::uint8_t *>(b.data()), b.size()));
        EXPECT_EQ(d.what, Decode::NeedMore) << "input: " << vt::printable(b);
        EXPECT_EQ(d.used, 0u) << "input: " << vt::printable(b);
    }
}

// The terminal's answers to the start-up probe, read as the key wait reads them: each report
// that is no key is taken as an answer; the keys typed among them stay keys.
struct Read {
    term::Answers answers;
    std::vector<int> keys;
};
Read answers_of(const std::vector<std::string> &reads) {
    Read r;
    std::vector<std::uint8_t> buf;
    auto drain = [&](bool timed_out) {
        while (!buf.empty()) {
            const auto d = term::decode_key(buf, timed_out);
            if (d.what == Decode::NeedMore) return;
            if (d.what == Decode::Key) r.keys.push_back(d.key);
            if (d.what == Decode::NotAKey) term::take_answer(std::span(buf).first(d.used), r.answers);
            buf.erase(buf.begin(), buf.begin() + long(d.used));
        }
    };
    for (const std::string &b : reads) {
        buf.insert(buf.end(), b.begin(), b.end());
        drain(false);
    }
    drain(true);
    return r;
}

// Real terminals' answers to the probe: the kitty keyboard protocol's flags, XTVERSION,
// XTGETTCAP of RGB and Tc, DECRQSS of a 24-bit background, the secondary and the primary
// device attributes, asked in that order (a terminal answers only what it knows).
TEST(TerminalDecode, TheProbesAnswersSayWhatTheTerminalIs) {
    using term::Repeat;
    struct Case {
        const char *terminal;
        std::vector<std::string> reads;
        bool flags, direct, tmux, screen;
        Repeat repeat;  // what REP may repeat there, the environment saying nothing
    };
    // clang-format off
    const Case cases[] = {
        {"xterm 379",
         {"\x1bP>|XTerm(379)\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
         false, true, false, false, Repeat::Every},
        {"xfce4-terminal, lxterminal (VTE 0.70)", {"\x1bP0$r\x1b\\\x1b[>65;7006;1c\x1b[?65;1;9c"}, false, true, false, false,
         Repeat::Every},
        {"VTE 0.52", {"\x1b[>1;5202;0c\x1b[?62;c"}, false, true, false, false, Repeat::None},
        {"VTE 0.34, before 24-bit colour", {"\x1b[>1;3409;0c\x1b[?62;c"}, false, false, false, false, Repeat::None},
        {"Konsole 22.12",
         {"\x1bP>|Konsole 22.12.3\x1b\\\x1b[>1;115;0c\x1b[?62;1;4c"}, false, true, false, false, Repeat::Every},
        {"Konsole before XTVERSION", {"\x1b[>1;115;0c\x1b[?62;1;4c"}, false, true, false, false, Repeat::Every},
        {"qterminal 1.2", {"\x1b[>0;115;0c\x1b[?1;2c"}, false, true, false, false, Repeat::None},
        {"zutty 0.14", {"\x1bP0$r\x1b\\\x1b[>64;0;0c\x1b[?64;1;9;15;21;22c"}, false, false, false, false, Repeat::None},
        {"kitty 0.26",
         {"\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\\x1bP1$r48:2:1:2:3m\x1b\\"
          "\x1b[>1;4000;26c\x1b[?62;c"},
         true, true, false, false, Repeat::Every},
        {"foot 1.13", {"\x1b[?0u\x1bP>|foot(1.13.1)\x1b\\\x1bP1+r524742=382F382F38\x1b\\\x1b[>1;11301;0c\x1b[?62;4;22c"},
         true, true, false, false, Repeat::Every},
        {"WezTerm 20230408", {"\x1b[?0u\x1bP>|WezTerm 20230408-112425-69ae8472\x1b\\\x1b[>1;277;0c\x1b[?65;4;6;18;22c"},
         true, false, false, false, Repeat::Every},
        {"XTGETTCAP's RGB with its value", {"\x1bP1+r524742=382F382F38\x1b\\\x1b[?62;4;22;28c"}, false, true, false, false,
         Repeat::None},
        {"XTGETTCAP's Tc", {"\x1bP0+r524742\x1b\\\x1bP1+r5463\x1b\\\x1b[?62;c"}, false, true, false, false, Repeat::None},
        {"tmux 3.3", {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c"}, false, false, true, false, Repeat::Ascii},
        {"GNU screen 4.09", {"\x1b[>83;40900;0c\x1b[?1;2c"}, false, false, false, true, Repeat::None},
        {"mosh 1.4", {"\x1b[>1;10;0c\x1b[?62c"}, false, true, false, false, Repeat::None},
        {"st", {"\x1b[?6c"}, false, false, false, false, Repeat::None},
        {"urxvt 9.30", {"\x1b[>85;95;0c\x1b[?1;2c"}, false, false, false, false, Repeat::None},
        {"alacritty 0.11", {"\x1b[>0;1700;1c\x1b[?6c"}, false, false, false, false, Repeat::None},
        {"a terminal of 256 colours", {"\x1bP1$r0;48;5;16m\x1b\\\x1b[?62;c"}, false, false, false, false, Repeat::None},
        {"an xterm by its device attributes alone", {"\x1b[>41;379;0c\x1b[?64;1c"}, false, false, false, false,
         Repeat::None},
        {"xterm, the answers cut between reads",
         {"\x1bP>|XTe", "rm(379)\x1b\\\x1bP1$r0;48:2", "::1:2:3m\x1b", "\\\x1b[>41;37", "9;0c\x1b[?64;1c"},
         false, true, false, false, Repeat::Every},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.terminal);
        const Read r = answers_of(c.reads);
        EXPECT_TRUE(r.keys.empty()) << r.keys.size() << " keys";
        EXPECT_TRUE(r.answers.attributes);
        EXPECT_EQ(r.answers.keyboard_flags, c.flags);
        EXPECT_EQ(r.answers.direct, c.direct);
        EXPECT_EQ(r.answers.tmux, c.tmux);
        EXPECT_EQ(r.answers.gnu_screen, c.screen);
        EXPECT_EQ(term::repeat_for({}, r.answers), c.repeat);
    }
    // Nothing is repeated before the device attributes, asked last, have come; nor inside GNU
    // screen as the environment tells it, whose outer terminal may answer through it; inside
    // tmux, by its environment, only once tmux itself has answered.
    const Read xterm = answers_of({"\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1c"});
    term::Answers early = xterm.answers;
    early.attributes = false;
    EXPECT_EQ(term::repeat_for({}, early), Repeat::None) << "before the answers are in";
    term::ColourSigns screen, tmux;
    screen.in_screen = true;
    tmux.in_tmux = true;
    EXPECT_EQ(term::repeat_for(screen, xterm.answers), Repeat::None) << "STY set";
    EXPECT_EQ(term::repeat_for(tmux, xterm.answers), Repeat::None) << "TMUX set, answered as xterm";
    EXPECT_EQ(term::repeat_for(tmux, answers_of({"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c"}).answers), Repeat::Ascii);
    // Keys typed among the answers are keys still.
    const Read typed = answers_of({"x\x1bP>|tmux 3.3a\x1b\\\x1b[Ay\x1b[>84;0;0c\r"});
    EXPECT_EQ(typed.keys, (std::vector<int>{0x2D78, 0x4800, 0x1579, 0x1C0D}));
    EXPECT_TRUE(typed.answers.tmux);
    EXPECT_FALSE(typed.answers.attributes);
}

}  // namespace
