#include "platform/terminal/decode.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/backend.h"
#include "platform/cp866.h"
#include "platform/keys.h"

namespace term {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

Decoded key(int code, std::size_t used) { return {Decode::Key, code, used}; }
Decoded not_a_key(std::size_t used) { return {Decode::NotAKey, 0, used}; }
Decoded need_more() { return {Decode::NeedMore, 0, 0}; }
// The key k, or no key when k is 0; either way `used` bytes are taken.
Decoded key_or_not(int k, std::size_t used) { return k ? key(k, used) : not_a_key(used); }
// A sequence cut short: dropped as far as it came once the wait is over, else wait for more.
Decoded cut_short(bool timed_out, std::size_t used) { return timed_out ? not_a_key(used) : need_more(); }

// The scan code of the key that types c, 0 when no key does.
int scan_of(char32_t c) {
    const auto k = keys::for_char(c);
    return k ? *k >> 8 : 0;
}

// Alt held with the key of character c: the BIOS reports the scan code and no character.
int alt_key(char32_t c) {
    const int scan = scan_of(ascii::lower(c));
    return scan ? scan << 8 : 0;
}

// Ctrl with a letter: the letter's scan code and the control character.
int ctrl_key(std::uint8_t b) { return scan_of(char32_t(U'a' + b - 1)) << 8 | b; }

// A typed character: its key's code, a Cyrillic letter in code page 866. A Latin-1 letter
// that code page 866 cannot hold is Alt with its 7-bit letter: a terminal that sends Alt as the
// eighth bit (xterm's default) sends Alt-x as U+00F8, which no key of the program types.
int char_key(char32_t c) {
    if (const auto k = keys::for_char(c)) return *k;
    const int b = cp866::from_unicode(c);
    if (b < 0 && c >= U'\u00C0' && c <= U'\u00FF') return alt_key(c - 0x80);
    return b >= 0x20 ? b : 0;  // a character with no key of its own, as typed on the keypad
}

// The function keys F1-F10 by number.
int function_key(int n) { return n >= 1 && n <= 10 ? (0x3A + n) << 8 : 0; }

// CSI n ~ as the PC keys they stand for (the vt220 and rxvt numbering).
int tilde_key(int n) {
    switch (n) {
    case 1:
    case 7: return keys::Home;
    case 2: return keys::Ins;
    case 3: return keys::Del;
    case 4:
    case 8: return keys::End;
    case 5: return keys::PgUp;
    case 6: return keys::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(n - 11);
    default: return 0;
    }
}

// The final byte of CSI A-D, H, F, P-S as its key.
int letter_key(std::uint8_t f) {
    switch (f) {
    case 'A': return keys::Up;
    case 'B': return keys::Down;
    case 'C': return keys::Right;
    case 'D': return keys::Left;
    case 'H': return keys::Home;
    case 'F': return keys::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return function_key(f - 'P' + 1);
    default: return 0;
    }
}

// The numbers of a parameter string "a:b;c", field by field (';'), first number of each.
struct Params {
    int n[4] = {0, 0, 0, 0};
    int count = 0;
    bool private_marker = false;  // the string began with '<', '=', '>' or '?'
};
Params parse_params(std::span<const std::uint8_t> p) {
    Params r;
    std::size_t i = 0;
    if (!p.empty() && p[0] >= 0x3C) {
        r.private_marker = true;
        i = 1;
    }
    bool in_first = true;  // still in the first number of a field (before any ':')
    r.count = i < p.size() ? 1 : 0;
    for (; i < p.size(); ++i) {
        const std::uint8_t b = p[i];
        if (b == ';') {
            if (r.count < 4) ++r.count;
            in_first = true;
        } else if (b == ':') {
            in_first = false;
        } else if (b >= '0' && b <= '9' && in_first && r.count <= 4) {
            int &v = r.n[r.count - 1];
            if (v < 1000000) v = v * 10 + (b - '0');
        }
    }
    return r;
}

// The kitty keyboard protocol's CSI code ; modifiers u.
int kitty_key(const Params &p) {
    const int code = p.n[0];
    const int mods = p.count >= 2 && p.n[1] > 0 ? p.n[1] - 1 : 0;
    const bool alt = mods & 2, ctrl = mods & 4;
    switch (code) {
    case 27: return keys::Esc;
    case 13: return keys::Enter;
    case 9: return keys::Tab;
    case 127:
    case 8: return keys::Backspace;
    case 57414: return keys::Enter;  // keypad Enter
    default: break;
    }
    if (code < 0x20 || code > 0x10FFFF) return 0;
    const char32_t c = char32_t(code);
    if (ctrl && (c == U'c' || c == U'C')) return platform::kBreakKey;
    if (ctrl && (c == U'z' || c == U'Z')) return kSuspendKey;
    if (alt) return alt_key(c);
    if (ctrl && c >= U'a' && c <= U'z') return ctrl_key(std::uint8_t(c - U'a' + 1));
    return char_key(c);
}

// A mouse report from its button byte b and its place, `release` when the terminal says a
// button was let go. The low two bits of b are the button (3: none), +32 is motion, +64 the
// wheel (64 up, 65 down), +128 the buttons past the wheel; +4, +8 and +16 are modifier keys.
Decoded mouse_report(int b, int x, int y, bool release, std::size_t used) {
    using platform::MouseKind;
    const int low = b & 3;
    const bool motion = b & 32, wheel = b & 64;
    if (x < 1 || y < 1 || b & 128) return not_a_key(used);
    MouseReport m;
    m.x = x;
    m.y = y;
    if (wheel) {
        if (release || motion || low > 1) return not_a_key(used);  // the wheel sideways
        m.kind = low == 0 ? MouseKind::WheelUp : MouseKind::WheelDown;
    } else {
        if (low == 3) return not_a_key(used);  // motion with no button held
        if (release && motion) return not_a_key(used);
        m.kind = release ? MouseKind::Release : motion ? MouseKind::Drag : MouseKind::Press;
        m.button = platform::MouseButton(low);
    }
    return {Decode::Mouse, 0, used, m};
}

// The parameters of an SGR mouse report, "<b;x;y" with the '<' taken off: three numbers, none
// of them empty; nothing for anything else.
bool sgr_numbers(std::span<const std::uint8_t> p, int (&n)[3]) {
    int field = 0;
    bool digits = false;
    n[0] = n[1] = n[2] = 0;
    for (const std::uint8_t c : p) {
        if (c == ';') {
            if (!digits || ++field > 2) return false;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            if (n[field] < 1000000) n[field] = n[field] * 10 + (c - '0');
            digits = true;
        } else {
            return false;
        }
    }
    return field == 2 && digits;
}

// ESC [ M b x y: the X10 form of a mouse report, each byte 32 more than its value, which a
// terminal without the SGR form sends (it reaches column and row 223 at most). It does not say
// which button was let go: a release is taken as the left button's.
Decoded decode_x10_mouse(std::span<const std::uint8_t> b, bool timed_out) {
    if (b.size() < 6) return timed_out ? not_a_key(b.size()) : need_more();
    const int cb = b[3] - 32, x = b[4] - 32, y = b[5] - 32;
    if (cb < 0) return not_a_key(6);
    const bool release = (cb & 3) == 3 && !(cb & (32 | 64));
    return mouse_report(release ? cb & ~3 : cb, x, y, release, 6);
}

// ESC [ [ A ... ESC [ [ E: the Linux console's F1-F5.
Decoded decode_console_function_key(std::span<const std::uint8_t> b, bool timed_out) {
    if (b.size() < 4) return cut_short(timed_out, 3);
    return key_or_not(b[3] >= 'A' && b[3] <= 'E' ? function_key(b[3] - 'A' + 1) : 0, 4);
}

// The key of a whole control sequence with parameters p and final byte f: CSI n ~, the kitty
// protocol's CSI n u, and the letters (CSI A, CSI 1;5A: modifiers pass); 0 for any other.
int csi_key(const Params &p, std::uint8_t f) {
    if (f == '~') return tilde_key(p.n[0]);
    if (f == 'u') return kitty_key(p);
    return p.n[0] <= 1 ? letter_key(f) : 0;
}

// Where the bytes from b[i] on that lie in lo-hi end.
std::size_t past(std::span<const std::uint8_t> b, std::size_t i, std::uint8_t lo, std::uint8_t hi) {
    while (i < b.size() && b[i] >= lo && b[i] <= hi) ++i;
    return i;
}

// ESC [ ...: a control sequence: parameter bytes, intermediate bytes, one final byte.
Decoded decode_csi(std::span<const std::uint8_t> b, bool timed_out) {
    if (b.size() >= 3 && b[2] == '[') return decode_console_function_key(b, timed_out);
    if (b.size() >= 3 && b[2] == 'M') return decode_x10_mouse(b, timed_out);
    const std::size_t params_end = past(b, 2, 0x30, 0x3F);
    const std::size_t i = past(b, params_end, 0x20, 0x2F);  // after the intermediates
    if (i >= b.size()) return cut_short(timed_out, b.size());
    const std::uint8_t f = b[i];
    if (f < 0x40 || f > 0x7E) return not_a_key(i);  // broken off: drop what came so far
    const std::size_t used = i + 1;
    const bool no_intermediates = params_end == i;
    if (b[2] == '<' && (f == 'M' || f == 'm') && no_intermediates) {
        int n[3];
        if (!sgr_numbers(b.subspan(3, params_end - 3), n)) return not_a_key(used);
        return mouse_report(n[0], n[1], n[2], f == 'm', used);
    }
    const Params p = parse_params(b.subspan(2, params_end - 2));
    if (p.private_marker || !no_intermediates) return not_a_key(used);  // a report, not a key
    return key_or_not(csi_key(p, f), used);
}

// ESC O x: the application-mode cursor keys and F1-F4.
Decoded decode_ss3(std::span<const std::uint8_t> b, bool timed_out) {
    if (b.size() < 3) return timed_out ? key(alt_key(U'o'), 2) : need_more();
    const int k = letter_key(b[2]);
    return k ? key(k, 3) : not_a_key(3);
}

// ESC P ... ESC \: a device control string, which terminals send only as answers. It is
// dropped whole; one that does not end within a sane length, or broken off, is dropped as far
// as it came. ESC P alone, with nothing after it in time, is Alt-P.
Decoded decode_dcs(std::span<const std::uint8_t> b, bool timed_out) {
    constexpr std::size_t kLongest = 4096;
    for (std::size_t i = 2; i + 1 < b.size() && i < kLongest; ++i)
        if (b[i] == kEsc && b[i + 1] == '\\') return not_a_key(i + 2);
    if (b.size() >= kLongest) return not_a_key(kLongest);
    if (!timed_out) return need_more();
    return b.size() == 2 ? key(alt_key(U'p'), 2) : not_a_key(b.size());
}

// One UTF-8 character at the start of b (not ASCII), or 0 while it is incomplete / U+FFFD when broken.
char32_t utf8_char(std::span<const std::uint8_t> b, std::size_t &len) {
    len = cp866::utf8_length(b[0]);
    if (len == 0) {
        len = 1;
        return U'\uFFFD';
    }
    if (b.size() < len) return 0;
    std::size_t i = 0;
    const char32_t c = cp866::next_utf8(reinterpret_cast<const char *>(b.data()), len, i);
    if (i != len) len = i;
    return c;
}

}  // namespace

namespace {

// Esc and what follows it: a sequence, Esc typed twice, or Alt with a key (the terminal sends
// Esc first: meta sends escape).
Decoded decode_escape(std::span<const std::uint8_t> b, bool timed_out) {
    if (b.size() == 1) return timed_out ? key(keys::Esc, 1) : need_more();
    const std::uint8_t b1 = b[1];
    if (b1 == '[') return decode_csi(b, timed_out);
    if (b1 == 'O') return decode_ss3(b, timed_out);
    if (b1 == 'P') return decode_dcs(b, timed_out);
    if (b1 == kEsc) return key(keys::Esc, 1);
    if (b1 >= 0x80) {
        std::size_t len = 0;
        const char32_t c = utf8_char(b.subspan(1), len);
        if (c == 0) return timed_out ? key(keys::Esc, 1) : need_more();
        return key_or_not(alt_key(c), 1 + len);
    }
    if (b1 >= 0x20 && b1 < 0x7F) return key_or_not(alt_key(char32_t(b1)), 2);
    return key(keys::Esc, 1);  // Esc, then a control byte that is a key of its own
}

// A control byte but Esc as its key: Ctrl-C the break, Ctrl-Z the stop, Enter, Backspace and
// Tab, Ctrl with a letter; no key for the rest.
Decoded decode_control(std::uint8_t b0) {
    switch (b0) {
    case 0x03: return key(platform::kBreakKey, 1);
    case 0x1A: return key(kSuspendKey, 1);
    case 0x0D:
    case 0x0A: return key(keys::Enter, 1);
    case 0x7F:
    case 0x08: return key(keys::Backspace, 1);
    case 0x09: return key(keys::Tab, 1);
    default: return b0 >= 0x01 && b0 <= 0x1A ? key(ctrl_key(b0), 1) : not_a_key(1);
    }
}

}  // namespace

Decoded decode_key(std::span<const std::uint8_t> b, bool timed_out) {
    if (b.empty()) return need_more();
    const std::uint8_t b0 = b[0];
    if (b0 == kEsc) return decode_escape(b, timed_out);
    if (b0 < 0x20 || b0 == 0x7F) return decode_control(b0);
    if (b0 < 0x80) return key_or_not(char_key(char32_t(b0)), 1);
    std::size_t len = 0;
    const char32_t c = utf8_char(b, len);
    if (c == 0) return cut_short(timed_out, b.size());
    return key_or_not(c == U'\uFFFD' ? 0 : char_key(c), len);
}

std::optional<platform::Mouse> on_screen(const MouseReport &m, int left, int top) {
    using platform::MouseKind;
    int col = m.x - left, row = m.y - top;
    const bool off = col < 1 || col > platform::kScreenWidth || row < 1 || row > platform::kScreenHeight;
    if (off && m.kind != MouseKind::Drag && m.kind != MouseKind::Release) return std::nullopt;
    col = std::clamp(col, 1, platform::kScreenWidth);
    row = std::clamp(row, 1, platform::kScreenHeight);
    return platform::Mouse{m.kind, m.button, col, row};
}

namespace {

// The secondary device attributes, CSI > Pp ; Pv ; Pc c: their parameters, the marker first.
void take_secondary_attributes(std::span<const std::uint8_t> p, Answers &a) {
    const Params n = parse_params(p);
    const int kind = n.n[0], version = n.n[1];
    if (kind == 84) a.tmux = true;
    if (kind == 83) a.gnu_screen = true;
    if ((kind == 1 || kind == 0) && version == 115) a.direct = true;    // Konsole, qterminal
    if ((kind == 1 || kind == 65) && version >= 3600) a.direct = true;  // VTE 0.36 and up
    if (kind == 1 && version == 115) a.repeats_every = true;            // Konsole
    if (kind == 65) a.repeats_every = true;                             // VTE 0.54 and up
    // mosh keeps 24-bit colour, and ignores REP whatever its TERM's entry says.
    if (n.count == 3 && kind == 1 && version == 10 && n.n[2] == 0) {
        a.mosh = true;
        a.direct = true;
    }
}

// The names XTVERSION gives of terminals whose REP repeats any character, as far as their
// answers have been checked against what they draw.
constexpr std::string_view kRepeatEvery[] = {"XTerm(", "kitty(", "foot(", "WezTerm ", "Konsole "};

// A device control string's text between ESC P and ESC \.
void take_control_string(std::string_view s, Answers &a) {
    if (s.rfind(">|", 0) == 0) {  // XTVERSION
        const std::string_view name = s.substr(2);
        if (name.rfind("tmux ", 0) == 0) a.tmux = true;
        if (name.rfind("Konsole", 0) == 0) a.direct = true;
        for (const std::string_view known : kRepeatEvery)
            if (name.rfind(known, 0) == 0) a.repeats_every = true;
        return;
    }
    if (s.rfind("1+r", 0) == 0) {                                      // XTGETTCAP, a capability the terminal has
        const std::string_view cap = s.substr(3, s.find('=', 3) - 3);  // to the '=' or the end
        if (cap == "524742" || cap == "5463") a.direct = true;
        return;
    }
    if (s.rfind("1$r", 0) == 0 && s.back() == 'm') {  // DECRQSS of the SGR
        for (const char *form : {"48;2;1;2;3", "48:2:1:2:3", "48:2::1:2:3"})
            if (s.find(form) != std::string_view::npos) a.direct = true;
    }
}

}  // namespace

bool may_be_answer(std::span<const std::uint8_t> b, bool answering) {
    if (b.empty() || b[0] != kEsc) return false;
    if (b.size() == 1) return answering;
    if (b[1] == 'P') return true;
    if (b[1] != '[') return false;
    return b.size() == 2 ? answering : b[2] == '?' || b[2] == '>';
}

void take_answer(std::span<const std::uint8_t> b, Answers &a) {
    const std::string_view s(reinterpret_cast<const char *>(b.data()), b.size());
    if (s.size() >= 4 && s.rfind("\x1bP", 0) == 0 && s.substr(s.size() - 2) == "\x1b\\") {
        take_control_string(s.substr(2, s.size() - 4), a);
        return;
    }
    if (s.size() < 4 || s.rfind("\x1b[", 0) != 0) return;
    const char marker = s[2], final = s.back();
    const std::string_view params = s.substr(3, s.size() - 4);
    if (params.find_first_not_of("0123456789;:") != std::string_view::npos) return;
    if (marker == '?' && final == 'u') a.keyboard_flags = true;
    if (marker == '?' && final == 'c') a.attributes = true;
    if (marker == '>' && final == 'c') take_secondary_attributes(b.subspan(2, b.size() - 3), a);
}

}  // namespace term
