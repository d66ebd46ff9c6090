#include <cstdio>

#include "platform/cp866.h"
#include "platform/vga.h"
#include "render/picture.h"

namespace render {

namespace {

std::string hex_colour(std::uint32_t rgb) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06X", unsigned(rgb));
    return s;
}

// The page's own style: a class per foreground (f0-f15) and background (b0-b7) colour, and k
// for a blinking cell. Each run of cells is a box exactly one line high, so that a row's
// background never covers the row above and the box-drawing strokes of neighbouring rows meet.
std::string style(const Colours16 &colours) {
    std::string s =
        "html{background:#202020}\n"
        "body{margin:0;padding:16px}\n"
        "pre{display:inline-block;margin:0;background:#000000;"
        "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;font-size:16px;line-height:1}\n"
        "pre span{display:inline-block;height:1em;vertical-align:top}\n"
        "@keyframes blink{50%{color:transparent}}\n"
        ".k{animation:blink 0.9s step-end infinite}\n"
        "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
    for (int i = 0; i < 16; ++i) s += ".f" + std::to_string(i) + "{color:" + hex_colour(colours[std::size_t(i)]) + "}\n";
    for (int i = 0; i < 8; ++i) s += ".b" + std::to_string(i) + "{background:" + hex_colour(colours[std::size_t(i)]) + "}\n";
    return s;
}

void append_escaped(std::string &out, char32_t c) {
    switch (c) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    case U'"': out += "&quot;"; break;
    default: cp866::append_utf8(out, c);
    }
}

}  // namespace

std::string screen_html(const std::uint8_t *img, const Colours16 &colours) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>vegu-colour screen</title>\n<style>\n" +
        style(colours) + "</style>\n</head>\n<body>\n<pre>";
    for (int row = 0; row < platform::kScreenHeight; ++row) {
        // One span per run of cells in the same attribute; a run never crosses a row's end.
        for (int col = 0; col < platform::kScreenWidth;) {
            const std::uint8_t attr = img[(row * platform::kScreenWidth + col) * 2 + 1];
            out += "<span class=\"f" + std::to_string(vga::foreground(attr)) + " b" + std::to_string(vga::background(attr)) +
                   (vga::blinks(attr) ? " k" : "") + "\">";
            for (; col < platform::kScreenWidth && img[(row * platform::kScreenWidth + col) * 2 + 1] == attr; ++col)
                append_escaped(out, cp866::to_unicode[img[(row * platform::kScreenWidth + col) * 2]]);
            out += "</span>";
        }
        out += row < platform::kScreenHeight - 1 ? "\n" : "";  // none after the last row
    }
    out += "</pre>\n</body>\n</html>\n";
    return out;
}

}  // namespace render
