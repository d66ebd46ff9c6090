#include "render/key_list.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "control/control.h"
#include "platform/cp866.h"
#include "platform/files/files.h"
#include "platform/files/line_files.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/shown_name.h"

namespace render {

using platform::Mouse;
using platform::MouseButton;
using platform::MouseKind;
using platform::ScriptKey;

namespace {

// 0x and one to four hexadecimal digits, the whole token.
std::optional<int> hex_token(std::string_view t) {
    if (t.size() < 3 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X')) return std::nullopt;
    std::size_t used = 0;
    const std::optional<int> code = keys::hex_code(t.substr(2), used);
    if (!code || used != t.size() - 2) return std::nullopt;
    return code;
}

// A token that is exactly one UTF-8 character.
std::optional<char32_t> single_char(std::string_view t) {
    if (t.empty()) return std::nullopt;
    std::size_t i = 0;
    const char32_t c = cp866::next_utf8(t.data(), t.size(), i);
    if (i != t.size() || c == U'\uFFFD') return std::nullopt;
    return c;
}

// The mouse events of the key list: a name, '@' and one place, or two for a drag; each stands
// for the events of its steps, at the place the step names.
struct MouseStep {
    MouseKind kind;
    int place;  // 0 the first, 1 the second
};
struct Gesture {
    std::string_view name;
    MouseButton button;
    int places;
    std::vector<MouseStep> steps;
};
const Gesture gestures[] = {
    {"Click", MouseButton::Left, 1, {{MouseKind::Press, 0}, {MouseKind::Release, 0}}},
    {"RightClick", MouseButton::Right, 1, {{MouseKind::Press, 0}, {MouseKind::Release, 0}}},
    {"WheelUp", MouseButton::Left, 1, {{MouseKind::WheelUp, 0}}},
    {"WheelDown", MouseButton::Left, 1, {{MouseKind::WheelDown, 0}}},
    {"Drag", MouseButton::Left, 2, {{MouseKind::Press, 0}, {MouseKind::Drag, 1}, {MouseKind::Release, 1}}},
};

// One or two decimal digits making a number from 1 to most, the whole text; 0 for anything else.
int place_number(std::string_view t, int most) {
    if (t.empty() || t.size() > 2) return 0;
    int n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= most ? n : 0;
}

// "COL,ROW": a place on the screen.
std::optional<Mouse> place_token(std::string_view t) {
    const std::size_t comma = t.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const int col = place_number(t.substr(0, comma), platform::kScreenWidth),
              row = place_number(t.substr(comma + 1), platform::kScreenHeight);
    if (col == 0 || row == 0) return std::nullopt;
    return Mouse{MouseKind::Press, MouseButton::Left, col, row};
}

// The events of a mouse token of gesture g, appended to out.
bool parse_gesture(const Gesture &g, std::string_view token, std::vector<Mouse> &out, std::string &error) {
    std::optional<Mouse> at[2];
    const std::size_t sign = token.find('@');
    if (sign != std::string_view::npos) {
        std::string_view places = token.substr(sign + 1);
        const std::size_t colon = places.find(':');
        if ((colon != std::string_view::npos) == (g.places == 2)) {
            at[0] = place_token(places.substr(0, colon));
            if (g.places == 2) at[1] = place_token(places.substr(colon + 1));
        }
    }
    if (!at[0] || (g.places == 2 && !at[1])) {
        const std::string form = std::string(g.name) + (g.places == 2 ? "@COL,ROW:COL,ROW" : "@COL,ROW");
        error = "bad mouse event '" + std::string(token) + "': " + form + " takes a column 1-80 and a row 1-25";
        return false;
    }
    for (const MouseStep &s : g.steps) {
        Mouse m = *at[s.place];
        m.kind = s.kind;
        m.button = g.button;
        out.push_back(m);
    }
    return true;
}

// One token of a key list: its keys, or its mouse events, appended to out.
bool parse_one_key(std::string_view token, std::vector<ScriptKey> &out, std::string &error) {
    ScriptKey k;
    if (token.size() > 1 && token[0] == '+') {
        k.ahead = true;
        token.remove_prefix(1);
    }
    const std::string_view name = token.substr(0, token.find('@'));
    for (const Gesture &g : gestures) {
        if (name != g.name) continue;
        std::vector<Mouse> events;
        if (!parse_gesture(g, token, events, error)) return false;
        for (const Mouse &m : events) out.push_back(ScriptKey{mouse_code(m), k.ahead, false});
        return true;
    }
    if (token == "Break") {
        k.brk = true;
    } else if (auto code = keys::by_name(token)) {
        k.code = *code;
    } else if (auto hex = hex_token(token)) {
        k.code = *hex;
    } else if (auto c = single_char(token); c && keys::for_char(*c)) {
        k.code = *keys::for_char(*c);
    } else {
        error = "unknown key '" + std::string(token) + "'";
        return false;
    }
    out.push_back(k);
    return true;
}

// The most keys a script may hold, so that an endless key file cannot take all memory.
constexpr std::size_t kMostKeys = 1000000;

// One line of a key file, the number-th: its key, unless the line is blank.
bool add_key_line(std::string_view line, int number, std::vector<ScriptKey> &out, std::string &error) {
    if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
    const ControlLine c = ParseControlLine(line);
    if (!c.ok) {
        error = "line " + std::to_string(number) + ": no key code";
        return false;
    }
    if (out.size() >= kMostKeys) {
        error = "more than " + std::to_string(kMostKeys) + " keys";
        return false;
    }
    out.push_back(ScriptKey{c.key < 0 ? 0 : c.key, false, false});
    return true;
}

}  // namespace

bool parse_key_list(std::string_view list, std::vector<ScriptKey> &out, std::string &error) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < list.size() && list[j] != ' ' && list[j] != '\t' && list[j] != '\n' && list[j] != '\r') ++j;
        if (j > i && !parse_one_key(list.substr(i, j - i), out, error)) return false;
        i = j;
    }
    return true;
}

bool parse_key_file(std::string_view text, std::vector<ScriptKey> &out, std::string &error) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (!add_key_line(line.substr(0, platform::kLongestLine), ++number, out, error)) return false;
    }
    return true;
}

bool read_key_file(const char *name, std::vector<ScriptKey> &out, std::string &error) {
    std::FILE *f = platform::open_for_reading(name);
    if (!f) {
        error = "cannot read " + platform::shown_name(name) + ": " + platform::error_text(errno);
        return false;
    }
    std::string line;
    bool ok = true, cut = false;
    for (int number = 1; ok && platform::read_line(f, line, cut); ++number) {
        // A cut line is looked at first: one that holds no key code ends the reading at once.
        ok = add_key_line(line, number, out, error);
        if (ok && cut) platform::skip_line(f);
    }
    if (ok && std::ferror(f)) {
        error = "cannot read " + platform::shown_name(name) + ": " + platform::error_text(errno);
        ok = false;
    }
    std::fclose(f);
    return ok;
}

}  // namespace render
