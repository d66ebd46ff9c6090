/*
 * Helpers for tests that check pictures of the text screen and recordings of it. parse_cast splits
 * a recording into events with a small JSON reader, and feed plays an event's data into a model
 * Terminal. differences then compares that terminal with a screen image, which cell_of decodes
 * from its pairs of character and attribute bytes. feed keeps pen and position in the Terminal, so
 * frames must be fed in order. The checkers return false and set error on the first thing they
 * don't accept; what was read before it stays in their outputs. known_screen paints an image for
 * such checks, and read_png loads a picture as packed RGB pixels.
 */
#include "platform/picture_screen.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/cp866.h"
#include "platform/vga.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace vt {

namespace {

std::string to_866(const std::string &utf8) {
    std::string out;
    // The loop has no step of its own: next_utf8 moves i past the character it decodes.
    for (std::size_t i = 0; i < utf8.size();) out += char(cp866::from_unicode(cp866::next_utf8(utf8.data(), utf8.size(), i)));
    return out;
}

// A strict reader of the JSON that a recording holds.
struct Json {
    // The kind says which of the fields below holds the value; a Bool keeps no record of whether
    // it was true or false.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    // Members stay in the order read, with repeated names kept.
    std::vector<std::pair<std::string, Json>> members;
    // Gives the first member of that name, or nullptr; a value that is no object has no members
    // and so gives nullptr too. The pointer leads into this Json and lasts no longer than it.
    const Json *member(const std::string &name) const {
        for (const auto &[k, v] : members)
            if (k == name) return &v;
        return nullptr;
    }
};

// A recursive descent reader. All methods share the cursor i: on success each leaves it just past
// what it took. The text is held by reference, so it must outlive the reader.
struct JsonReader {
    const std::string &s;
    std::size_t i = 0;
    std::string error;

    // Keeps the first message, which is the one nearest the cause, and returns false so that
    // callers can write "return fail(...)".
    bool fail(const std::string &why) {
        if (error.empty()) error = why + " at offset " + std::to_string(i);
        return false;
    }
    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    }
    bool hex4(unsigned &v) {
        // The length is checked once here, so the four reads below stay inside the text.
        if (i + 4 > s.size()) return fail("short \\u escape");
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i++];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return fail("bad \\u escape");
            // For the digits 0041, v goes 0, 0, 4, 65.
            v = v * 16 + unsigned(d);
        }
        return true;
    }
    bool string(std::string &out) {
        if (i >= s.size() || s[i] != '"') return fail("a string expected");
        ++i;
        for (;;) {
            if (i >= s.size()) return fail("unterminated string");
            // Unsigned, since with a signed char the bytes of UTF-8 from 0x80 up would be negative
            // and fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c < 0x20) return fail("raw control character in a string");
            if (c != '\\') {
                const std::size_t start = i;
                // U+FFFD is the decoder's sign of bad input, so that character written directly in
                // a string is refused as well.
                if (cp866::next_utf8(s.data(), s.size(), i) == U'\uFFFD') return fail("bad UTF-8");
                out.append(s, start, i - start);
                continue;
            }
            if (++i >= s.size()) return fail("unterminated escape");
            const char e = s[i++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned v;
                if (!hex4(v)) return false;
                // Characters above U+FFFF come as two escapes, a high and then a low surrogate.
                // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half without its
                // partner is an error.
                if (v >= 0xD800 && v < 0xDC00) {
                    unsigned low;
                    if (i + 2 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return fail("lone surrogate");
                    i += 2;
                    if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return fail("bad surrogate pair");
                    v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
                } else if (v >= 0xDC00 && v < 0xE000) {
                    return fail("lone surrogate");
                }
                cp866::append_utf8(out, char32_t(v));
                break;
            }
            default: return fail("bad escape");
            }
        }
    }
    // Walks the JSON grammar by hand and gives std::stod just the matched characters, because stod
    // by itself also takes forms that JSON forbids, such as "+1", ".5" or "inf".
    bool number(double &out) {
        const std::size_t start = i;
        if (i < s.size() && s[i] == '-') ++i;
        if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("a number expected");
        // A leading zero stands alone: from "012" this takes 0 and leaves "12", which the caller
        // then refuses.
        if (s[i] == '0') ++i;
        else
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("digits expected after '.'");
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("digits expected in exponent");
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        }
        out = std::stod(s.substr(start, i - start));
        return true;
    }
    // The first character after the blanks chooses the kind. v must be a fresh Json, since items
    // and members are appended to it.
    bool value(Json &v) {
        blanks();
        if (i >= s.size()) return fail("a value expected");
        const char c = s[i];
        if (c == '"') {
            v.kind = Json::String;
            return string(v.text);
        }
        if (c == '[') {
            v.kind = Json::Array;
            ++i;
            blanks();
            // The empty array is settled before the loop, which demands a value on each pass. That
            // is also why "[1,]" fails: after the comma value() meets ']' and looks for a number.
            if (i < s.size() && s[i] == ']') return ++i, true;
            for (;;) {
                v.items.emplace_back();
                // The reference to the last item stays good during the call, as the nested call
                // grows that item's own vectors and not this one.
                if (!value(v.items.back())) return false;
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return fail("',' or ']' expected");
            }
        }
        if (c == '{') {
            v.kind = Json::Object;
            ++i;
            blanks();
            if (i < s.size() && s[i] == '}') return ++i, true;
            for (;;) {
                blanks();
                std::string key;
                if (!string(key)) return false;
                blanks();
                if (i >= s.size() || s[i] != ':') return fail("':' expected");
                ++i;
                v.members.emplace_back(key, Json{});
                if (!value(v.members.back().second)) return false;
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return fail("',' or '}' expected");
            }
        }
        // What follows the word is left to the caller: "truex" reads as true here and then fails
        // on the x.
        for (const char *word : {"true", "false", "null"})
            if (s.compare(i, std::strlen(word), word) == 0) {
                i += std::strlen(word);
                v.kind = word[0] == 'n' ? Json::Null : Json::Bool;
                return true;
            }
        // Whatever matched nothing above must be a number, so a stray character is reported by
        // number().
        v.kind = Json::Number;
        return number(v.number);
    }
    // Reads one value that must fill the text, apart from blanks around it.
    bool whole(Json &v) {
        if (!value(v)) return false;
        blanks();
        return i == s.size() || fail("text after the value");
    }
};

// Stopping once v reaches 100000 keeps it from overflowing; v is at most 999999. Further digits
// stay unread: in "1234567m" the 7 is left, and feed refuses it as an unknown final character.
bool read_int(const std::string &d, std::size_t &i, int &v) {
    if (i >= d.size() || d[i] < '0' || d[i] > '9') return false;
    v = 0;
    while (i < d.size() && d[i] >= '0' && d[i] <= '9' && v < 100000) v = v * 10 + (d[i++] - '0');
    return true;
}

// Applies the parameters to the pen from left to right. Reset, blink and 24-bit colours are known,
// and others are errors, so a test notices when the recording starts to use something new.
bool sgr(TermCell &pen, const std::vector<int> &p, std::string &error) {
    for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) {
            pen = TermCell{};
        } else if (p[k] == 5) {
            pen.blink = true;
        } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
            for (int n = 2; n <= 4; ++n)
                if (p[k + n] > 255) return error = "colour component above 255", false;
            // The parameters 38;2;255;255;85 make the foreground 0xFFFF55.
            const std::uint32_t rgb = std::uint32_t(p[k + 2]) << 16 | std::uint32_t(p[k + 3]) << 8 | std::uint32_t(p[k + 4]);
            (p[k] == 38 ? pen.fg : pen.bg) = rgb;
            // Together with the loop's own step this passes all five parameters; otherwise a
            // component of 0 would be taken for a reset.
            k += 4;
        } else {
            return error = "unknown SGR parameter " + std::to_string(p[k]), false;
        }
    }
    return true;
}

}  // namespace

// Fills img, which must have room for kScreenBytes. The screen belongs to the local Machine, so it
// is copied out before that goes.
void known_screen(std::uint8_t *img) {
    Machine m;
    const int back = CreatWindow(1, 1, 80, 25, 0, 0, 0);
    SetWindow(back, 1, 1, 80, 25, ' ', 7, 1);
    const char block[2] = {char(0xDB), 0};
    // A full block shows nothing but its foreground colour, and the spaces in the next loop
    // nothing but their background.
    for (int i = 0; i < 16; ++i) WString(back, 2 + i, kBarRow, char(i), 0, block);
    for (int j = 0; j < 8; ++j) WString(back, 2 + j, kBackRow, 7, char(j), " ");
    // Adding 8 to the background sets the blink bit: 14 on 1 + 8 is the attribute 0x9E, which
    // cell_of reads as colour 14 on 1, blinking.
    WString(back, kBlinkCol, kBlinkRow, 14, 1 + 8, "X");
    MakeFrame(back, 10, 5, 45, 9, DoubleFrame, 15, 1);
    WString(back, kTextCol, kTextRow, 14, 1, to_866(kRussianText).c_str());
    WString(back, kMarkupCol, kMarkupRow, 10, 0, kMarkupText.c_str());
    AddWindow(back);
    std::memcpy(img, m.b.screen, platform::kScreenBytes);
}

bool read_png(const std::string &path, Rgb &out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asks libpng for three 8-bit samples a pixel whatever the file holds. It must be set before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.px.resize(std::size_t(out.width) * std::size_t(out.height));
    for (std::size_t k = 0; k < out.px.size(); ++k)
        out.px[k] = std::uint32_t(bytes[k * 3]) << 16 | std::uint32_t(bytes[k * 3 + 1]) << 8 | bytes[k * 3 + 2];
    return true;
}

// Each sequence must be whole within d; one cut between two calls is refused.
bool feed(Terminal &t, const std::string &d, std::string &error) {
    TermCell &pen = t.pen;
    for (std::size_t i = 0; i < d.size();) {
        if (d[i] == '\x1b') {
            if (i + 1 >= d.size() || d[i + 1] != '[') return error = "ESC not followed by '['", false;
            i += 2;
            if (d.compare(i, 4, "?25l") == 0) {
                t.cursor_hidden = true;
                i += 4;
                continue;
            }
            std::vector<int> p;
            for (;;) {
                int v;
                // A number is required in each place, so the short forms "ESC [ m" and "ESC [ H"
                // are errors here.
                if (!read_int(d, i, v)) return error = "CSI without a number", false;
                p.push_back(v);
                if (i < d.size() && d[i] == ';') {
                    ++i;
                    continue;
                }
                break;
            }
            if (i >= d.size()) return error = "CSI cut short", false;
            const char final = d[i++];
            if (final == 'H') {
                // These limits keep the cell indexes below inside the 25 x 80 array.
                if (p.size() != 2 || p[0] < 1 || p[0] > 25 || p[1] < 1 || p[1] > 80)
                    return error = "cursor move off the screen", false;
                t.row = p[0];
                t.col = p[1];
            } else if (final == 'm') {
                if (!sgr(pen, p, error)) return false;
            } else {
                return error = std::string("unknown CSI ") + final, false;
            }
            continue;
        }
        const unsigned char b = static_cast<unsigned char>(d[i]);
        if (b < 0x20 || b == 0x7F) return error = "control character " + std::to_string(b), false;
        const char32_t c = cp866::next_utf8(d.data(), d.size(), i);
        if (c == U'\uFFFD') return error = "bad UTF-8", false;
        // Writing column 80 leaves col at 81, which is fine as long as a cursor move comes before
        // more text.
        if (t.col > 80) return error = "text past the last column (it would wrap)", false;
        TermCell cell = pen;
        cell.c = c;
        t.cells[t.row - 1][t.col - 1] = cell;
        ++t.col;
    }
    return true;
}

// Column and row count from 1. Column 40 of row 12 is at (11 * 80 + 39) * 2 = 1838, with its
// attribute at 1839. The attribute's top bit is blink, which leaves three bits for the background.
TermCell cell_of(const std::uint8_t *img, int col, int row) {
    const std::uint8_t ch = img[((row - 1) * 80 + col - 1) * 2], attr = img[((row - 1) * 80 + col - 1) * 2 + 1];
    return TermCell{cp866::to_unicode[ch], vga::rgb[attr & 0x0F], vga::rgb[(attr >> 4) & 0x07], (attr & 0x80) != 0};
}

std::string differences(const Terminal &t, const std::uint8_t *img) {
    std::string out;
    int shown = 0;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const TermCell want = cell_of(img, col, row), got = t.cells[row - 1][col - 1];
            // The count rises on mismatches alone, so the report stops at five lines; an empty
            // result means the screens agree.
            if (want == got || ++shown > 5) continue;
            char s[160];
            std::string wc, gc;
            cp866::append_utf8(wc, want.c);
            cp866::append_utf8(gc, got.c);
            std::snprintf(s, sizeof s, "column %d row %d: want '%s' %06X on %06X%s, got '%s' %06X on %06X%s\n", col, row,
                          wc.c_str(), unsigned(want.fg), unsigned(want.bg), want.blink ? " blink" : "", gc.c_str(),
                          unsigned(got.fg), unsigned(got.bg), got.blink ? " blink" : "");
            out += s;
        }
    return out;
}

// Takes one JSON value a line, the header first. Events are appended to what the caller passes in,
// and a blank line is an error.
bool parse_cast(const std::string &text, std::string &header, std::vector<CastEvent> &events, std::string &error) {
    std::size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return error = "the last line has no newline", false;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        JsonReader r{line, 0, {}};
        Json v;
        if (!r.whole(v)) return error = "line " + std::to_string(number) + ": " + r.error, false;
        if (number == 1) {
            if (v.kind != Json::Object) return error = "the header is not an object", false;
            header = line;
            // Spelling out the first pair gives the list its element type. Other header members
            // are allowed and not looked at.
            for (const auto &[name, want] : {std::pair{"version", 2}, {"width", 80}, {"height", 25}}) {
                const Json *m = v.member(name);
                if (!m || m->kind != Json::Number || m->number != want)
                    return error = std::string("the header's ") + name + " is not " + std::to_string(want), false;
            }
            continue;
        }
        // The size is tested before the items are touched, so a short array is refused without
        // reading past its end.
        if (v.kind != Json::Array || v.items.size() != 3 || v.items[0].kind != Json::Number ||
            v.items[1].kind != Json::String || v.items[2].kind != Json::String)
            return error = "line " + std::to_string(number) + " is not [time, type, data]", false;
        events.push_back({v.items[0].number, v.items[1].text, v.items[2].text});
    }
    // Empty text never enters the loop, so it is caught here.
    if (number == 0) return error = "no header line", false;
    return true;
}

}  // namespace vt
