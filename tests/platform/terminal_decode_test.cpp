// The terminal's bytes as BIOS key codes, without a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal/decode.h"

namespace {

using term::Decode;

std::string printable(const std::string &s) {
    std::string r;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            r += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            r += buf;
        }
    }
    return r;
}

// The keys that reads of these bytes give, read after read as the key wait does: "" stands
// for the wait for the rest of a sequence running out, and so does the end of the reads.
std::vector<int> keys_of(const std::vector<std::string> &reads) {
    std::vector<int> out;
    std::vector<std::uint8_t> buf;
    auto drain = [&](bool timed_out) {
        for (;;) {
            const auto d = term::decode_key(buf, timed_out);
            if (d.what == Decode::NeedMore) return;
            if (d.what == Decode::Key) out.push_back(d.key);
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

std::string describe(const std::vector<std::string> &reads) {
    std::string s;
    for (const std::string &r : reads) s += "[" + printable(r) + "]";
    return s;
}

constexpr int Break = platform::kBreakKey;
constexpr int Suspend = term::kSuspendKey;

struct Case {
    std::vector<std::string> reads;
    std::vector<int> keys;
};

const Case cases[] = {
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

TEST(TerminalDecode, BytesGiveTheirKeys) {
    for (const Case &c : cases)
        EXPECT_EQ(keys_of(c.reads), c.keys) << "reads: " << describe(c.reads);
}

TEST(TerminalDecode, IncompleteSequencesWaitForMore) {
    for (const char *s : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xd0", "\xe2\x94"}) {
        const std::string b = s;
        const auto d = term::decode_key(std::span(reinterpret_cast<const std::uint8_t *>(b.data()), b.size()));
        EXPECT_EQ(d.what, Decode::NeedMore) << "input: " << printable(b);
        EXPECT_EQ(d.used, 0u) << "input: " << printable(b);
    }
}

TEST(TerminalDecode, ReportsAreToldApart) {
    const std::string flags = "\x1b[?1u", attrs = "\x1b[?62;22c", up = "\x1b[A";
    auto kind = [](const std::string &s) {
        const std::span b(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
        return term::report_kind(b, term::decode_key(b).used);
    };
    EXPECT_EQ(kind(flags), term::Report::KeyboardFlags);
    EXPECT_EQ(kind(attrs), term::Report::DeviceAttributes);
    EXPECT_EQ(kind(up), term::Report::None);
    EXPECT_EQ(kind("\x1bP1$r48;5;16m\x1b\\"), term::Report::ControlString);
}

TEST(TerminalDecode, TheColourProbesAnswerTellsDirectColour) {
    struct Answer {
        const char *bytes;
        bool direct;
    };
    const Answer answers[] = {
        {"\x1bP1$r0;48:2::1:2:3m\x1b\\", true},  // colons, with the empty colour space
        {"\x1bP1$r48:2:1:2:3m\x1b\\", true},
        {"\x1bP1$r48;2;1;2;3m\x1b\\", true},
        {"\x1bP1$r0;48;5;16m\x1b\\", false},     // the nearest of 256 colours
        {"\x1bP0$r\x1b\\", false},                // not understood
        {"\x1bP1$r0m\x1b\\", false},
        {"\x1bP1+r524742\x1b\\", false},          // another request's answer
    };
    for (const Answer &a : answers) {
        const std::string b = a.bytes;
        EXPECT_EQ(term::answers_direct_colour(std::span(reinterpret_cast<const std::uint8_t *>(b.data()), b.size())),
                  a.direct)
            << printable(b);
    }
}

}  // namespace
