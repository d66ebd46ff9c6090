/*
 * Gives the tests a screen with known contents, reads a PNG back as packed RGB pixels, and splits
 * a recording into its header and events. The screen is drawn through the window calls on a local
 * Machine, and its bytes are then copied out. A recording goes line by line: each line gets its
 * own JsonReader, which builds a Json tree, and parse_cast then checks the shape of that tree. The
 * reader's methods share one offset and one error text, and a false return passes straight up to
 * parse_cast, which adds the line number.
 */
#include "render/picture_screen.h"

#include <png.h>

#include <cstring>

#include "platform/cp866.h"
#include "support/screen.h"
#include "wnd/wnd.h"

namespace vt {

namespace {

// One byte comes out for each character, not for each UTF-8 byte. The loop has no step of its own
// because next_utf8 moves i past the character it decodes.
std::string to_866(const std::string &utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();)
        out += char(cp866::from_unicode(cp866::next_utf8(utf8.data(), utf8.size(), i)));
    return out;
}

// A strict reader of the JSON that a recording holds. An object's members are a struct of their
// own, not a std::pair, which clang cannot weigh while Json is still incomplete.
struct JsonMember;
// The kind says which of the other fields counts. For true and false only the kind Bool is kept,
// not which of the two was read.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<JsonMember> members;
    const Json *member(const std::string &name) const;
};

struct JsonMember {
    std::string name;
    Json value;
};

// Gives null when the name is absent, which includes every value that is not an object, since its
// members are empty. With duplicate names the first one wins. The pointer leads into this Json and
// lasts only as long as its members stay unchanged.
const Json *Json::member(const std::string &name) const {
    for (const auto &[k, v] : members)
        if (k == name) return &v;
    return nullptr;
}

// Holds the text by reference, so the string must outlive the reader. The offset i stands at the
// next unread byte.
struct JsonReader {
    const std::string &s;
    std::size_t i = 0;
    std::string error;

    // Returns false so that a caller can report and leave in one statement. The first error is
    // kept, as it has the offset nearest the cause.
    bool fail(const std::string &why) {
        if (error.empty()) error = why + " at offset " + std::to_string(i);
        return false;
    }
    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    }
    // Reads exactly four digits of either case, most significant first: "0416" gives 0x416, or
    // 1046.
    bool hex4(unsigned &v) {
        if (i + 4 > s.size()) return fail("short \\u escape");
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return fail("bad \\u escape");
            v = v * 16 + unsigned(d);
        }
        return true;
    }
    // Appends the decoded text to out, so out should start empty. On success i stands after the
    // closing quote.
    bool string(std::string &out) {
        if (i >= s.size() || s[i] != '"') return fail("a string expected");
        ++i;
        for (;;) {
            if (i >= s.size()) return fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c < 0x20) return fail("raw control character in a string");
            if (c != '\\') {
                // next_utf8 moves i past one whole character, so i - start is its length in bytes
                // and the character is copied unchanged.
                const std::size_t start = i;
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
                unsigned v = 0;
                if (!hex4(v)) return false;
                if (v >= 0xD800 && v < 0xDC00) {
                    unsigned low = 0;
                    if (i + 2 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return fail("lone surrogate");
                    i += 2;
                    if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return fail("bad surrogate pair");
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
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
    // The grammar is walked by hand because std::stod alone would also take forms that JSON
    // forbids, such as hex or "inf".
    bool number(double &out) {
        const std::size_t start = i;
        if (i < s.size() && s[i] == '-') ++i;
        if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("a number expected");
        // A leading zero ends the whole part. For "012" the number is 0 and the "12" stays unread,
        // which the caller then rejects.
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
    // The first character after the blanks picks the kind; arrays and objects recurse. Elements
    // are appended, so v must be a fresh Json.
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
            // The empty array is accepted only here. After a comma the loop demands another value,
            // so "[1,]" fails.
            if (i < s.size() && s[i] == ']') {
                ++i;
                return true;
            }
            for (;;) {
                v.items.emplace_back();
                if (!value(v.items.back())) return false;
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') {
                    ++i;
                    return true;
                }
                return fail("',' or ']' expected");
            }
        }
        if (c == '{') {
            v.kind = Json::Object;
            ++i;
            blanks();
            if (i < s.size() && s[i] == '}') {
                ++i;
                return true;
            }
            for (;;) {
                blanks();
                std::string key;
                if (!string(key)) return false;
                blanks();
                if (i >= s.size() || s[i] != ':') return fail("':' expected");
                ++i;
                // The member is stored first and its value read in place, which spares copying a
                // nested tree.
                v.members.push_back({key, Json{}});
                if (!value(v.members.back().value)) return false;
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') {
                    ++i;
                    return true;
                }
                return fail("',' or '}' expected");
            }
        }
        for (const char *word : {"true", "false", "null"})
            if (s.compare(i, std::strlen(word), word) == 0) {
                i += std::strlen(word);
                v.kind = word[0] == 'n' ? Json::Null : Json::Bool;
                return true;
            }
        // Whatever fits no other kind lands here, so a stray letter is reported as a missing
        // number.
        v.kind = Json::Number;
        return number(v.number);
    }
    bool whole(Json &v) {
        if (!value(v)) return false;
        blanks();
        return i == s.size() || fail("text after the value");
    }
};

}  // namespace

// The caller's img must have room for platform::kScreenBytes bytes. The copy comes last, while m
// still exists and after everything is drawn.
void known_screen(std::uint8_t *img) {
    Machine m;
    const int back = CreatWindow(1, 1, 80, 25, 0, 0, 0);
    SetWindow(back, 1, 1, 80, 25, ' ', 7, 1);
    const char block[2] = {char(0xDB), 0};
    for (int i = 0; i < 16; ++i) WString(back, 2 + i, kBarRow, char(i), 0, block);
    for (int j = 0; j < 8; ++j) WString(back, 2 + j, kBackRow, 7, char(j), " ");
    // Background 9 is blue (1) with the blink bit (8) added, so a picture should show plain blue
    // behind the X.
    WString(back, kBlinkCol, kBlinkRow, 14, 1 + 8, "X");
    MakeFrame(back, 10, 5, 45, 9, DoubleFrame, 15, 1);
    WString(back, kTextCol, kTextRow, 14, 1, to_866(kRussianText).c_str());
    WString(back, kMarkupCol, kMarkupRow, 10, 0, kMarkupText.c_str());
    AddWindow(back);
    std::memcpy(img, m.b.screen, platform::kScreenBytes);
}

// On failure out is left as it was.
bool read_png(const std::string &path, Rgb &out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it: three bytes
    // a pixel, rows packed without gaps.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.px.resize(std::size_t(out.width) * std::size_t(out.height));
    // Packs each pixel as 0xRRGGBB: the bytes 55 FF 55 become 0x55FF55.
    for (std::size_t k = 0; k < out.px.size(); ++k)
        out.px[k] = std::uint32_t(bytes[k * 3]) << 16 | std::uint32_t(bytes[k * 3 + 1]) << 8 | bytes[k * 3 + 2];
    return true;
}

// Events are appended to the caller's vector, and those read before a bad line stay in it when the
// result is false.
bool parse_cast(const std::string &text, std::string &header, std::vector<CastEvent> &events, std::string &error) {
    const auto failed = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    std::size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A missing final newline counts as an error, so a recording cut off in mid-line is
        // refused.
        if (end == std::string::npos) return failed("the last line has no newline");
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        JsonReader r{line, 0, {}};
        Json v;
        if (!r.whole(v)) return failed("line " + std::to_string(number) + ": " + r.error);
        if (number == 1) {
            if (v.kind != Json::Object) return failed("the header is not an object");
            header = line;
            for (const auto &[name, want] : {std::pair{"version", 2}, {"width", 80}, {"height", 25}}) {
                const Json *m = v.member(name);
                if (!m || m->kind != Json::Number || m->number != want)
                    return failed(std::string("the header's ") + name + " is not " + std::to_string(want));
            }
            continue;
        }
        // An event looks like [0.5, "o", "text"]. The size is tested first, which makes the three
        // indexed reads valid.
        if (v.kind != Json::Array || v.items.size() != 3 || v.items[0].kind != Json::Number ||
            v.items[1].kind != Json::String || v.items[2].kind != Json::String)
            return failed("line " + std::to_string(number) + " is not [time, type, data]");
        events.push_back({v.items[0].number, v.items[1].text, v.items[2].text});
    }
    // Only an empty text gets here with no line counted; a blank line already fails in the reader.
    if (number == 0) return failed("no header line");
    return true;
}

}  // namespace vt
