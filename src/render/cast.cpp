#include <cstdio>
#include <cstring>

#include "platform/changed_runs.h"
#include "platform/cp866.h"
#include "platform/vga.h"
#include "render/picture.h"

namespace render {

namespace {

// Unchanged cells between two changed ones are sent again when that is shorter than a move.
constexpr int kGapToBridge = 4;

// The full state of the pen for one attribute, so that no frame depends on what the
// terminal's pen was before it.
std::string sgr(std::uint8_t attr, const Colours16 &colours) {
    const std::uint32_t fg = colours[std::size_t(vga::foreground(attr))];
    const std::uint32_t bg = colours[std::size_t(vga::background(attr))];
    char s[64];
    std::snprintf(s, sizeof s, "\x1b[0;38;2;%u;%u;%u;48;2;%u;%u;%u%sm", unsigned(fg >> 16), unsigned(fg >> 8 & 0xFF),
                  unsigned(fg & 0xFF), unsigned(bg >> 16), unsigned(bg >> 8 & 0xFF), unsigned(bg & 0xFF),
                  vga::blinks(attr) ? ";5" : "");
    return s;
}

bool differs(const std::uint8_t *shown, const std::uint8_t *img, int cell) {
    return !shown || std::memcmp(shown + cell * 2, img + cell * 2, 2) != 0;
}

void append_json_string(std::string &out, const std::string &s) {
    out += '"';
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            char e[8];
            std::snprintf(e, sizeof e, "\\u%04x", c);
            out += e;
        } else out += ch;
    }
    out += '"';
}

// What a terminal is sent to show the cells of img that differ from shown (every cell when
// shown is null): cursor moves, true-colour SGR and UTF-8 text.
std::string screen_changes(const std::uint8_t *shown, const std::uint8_t *img, const Colours16 &colours) {
    std::string out = shown ? "" : "\x1b[?25l";  // the recording shows the screen, not the cursor
    const auto changed = [&](int cell) { return differs(shown, img, cell); };
    platform::for_each_changed_run(changed, kGapToBridge, [&](int row, int first, int end) {
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(first + 1) + "H";
        int pen = -1;
        for (int col = first; col < end; ++col) {
            const int at = (row * platform::kScreenWidth + col) * 2;
            const std::uint8_t ch = img[at], attr = img[at + 1];
            if (attr != pen) out += sgr(attr, colours);
            pen = attr;
            cp866::append_utf8(out, cp866::to_unicode[ch]);
        }
    });
    return out;
}

}  // namespace

void cast_begin(Cast &cast) {
    cast.text = "{\"version\": 2, \"width\": " + std::to_string(platform::kScreenWidth) +
                ", \"height\": " + std::to_string(platform::kScreenHeight) + ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
    cast.started = false;
}

void cast_frame(Cast &cast, const std::uint8_t *img, std::uint64_t ms) {
    char time[32];
    std::snprintf(time, sizeof time, "[%llu.%03u, \"o\", ", static_cast<unsigned long long>(ms / 1000), unsigned(ms % 1000));
    cast.text += time;
    append_json_string(cast.text, screen_changes(cast.started ? cast.shown : nullptr, img, cast.colours));
    cast.text += "]\n";
    std::memcpy(cast.shown, img, platform::kScreenBytes);
    cast.started = true;
}

}  // namespace render
