#include "render/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "control/control.h"
#include "main/commands.h"
#include "platform/clock.h"
#include "platform/colour_vision.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/line_files.h"
#include "platform/mouse.h"
#include "platform/signals.h"
#include "render/picture.h"
#include "render/psf_font.h"

namespace render {

namespace {

constexpr int kUsageError = 64;
constexpr int kOutputError = 73;
constexpr int kNoFont = 69;

const std::string usage =
    "usage: vegu-colour-render [OPTION]... [--] [WORD]...\n"
    "  WORD...            the program's own command-line words, as vegu-colour\n"
    "                     takes them\n"
    "  --type KEYS        keys typed, separated by blanks: Up Down Left Right Home\n"
    "                     End PgUp PgDn Ins Del Enter Esc Backspace Tab F1 Alt-X\n"
    "                     Alt-C Space Break, a single character, or a key code\n"
    "                     0xNNNN; mouse events at a place on the screen (column\n"
    "                     1-80, row 1-25): Click@COL,ROW RightClick@COL,ROW\n"
    "                     WheelUp@COL,ROW WheelDown@COL,ROW and\n"
    "                     Drag@COL,ROW:COL,ROW (pressed at the first place, moved\n"
    "                     and let go at the second). A leading + types a key or\n"
    "                     mouse event ahead. May be repeated.\n"
    "  --keys FILE        more keys, from a file of control-file lines\n"
    "  --dir DIR          the working directory of the run\n"
    "  --free-memory N    the figure of free memory the program is shown\n"
    "                     (default 524288)\n"
    "  --date YYYY-MM-DD  the date the program is given (default: today)\n"
    "  --raw FILE         write the final screen image, 4000 bytes\n"
    "  --text FILE        write the final screen as 25 lines of UTF-8 text\n"
    "  --png FILE         write the final screen as a 640 x 400 PNG picture\n"
    "  --font FILE        the 8 x 16 PSF font of the picture (default: the VGA font\n"
    "                     of console-setup-linux,\n"
    "                     " + std::string(kConsoleFont) + ")\n"
    "  --html FILE        write the final screen as a self-contained HTML page\n"
    "  --cast FILE        write every composition of the run as an asciicast v2\n"
    "                     recording\n"
    "  --vision KIND      draw the --png, --html and --cast pictures as a person\n"
    "                     with this colour vision sees them: protan, deutan,\n"
    "                     tritan or achromat (--raw, --text and files unchanged)\n"
    "  --help, -h         this text; --version: the version\n"
    "\n"
    "Runs vegu-colour on a virtual screen and keyboard. Prints 'stopped: waiting\n"
    "for a key' when the program waits after the keys have run out (status 0), or\n"
    "'exit N' when it ended with code N (status N). Usage errors give status 64, a\n"
    "--png without a usable font 69, an internal failure 70, an output file it\n"
    "cannot write 73. See vegu-colour-render(1).\n";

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
    platform::MouseKind kind;
    int place;  // 0 the first, 1 the second
};
struct Gesture {
    std::string_view name;
    platform::MouseButton button;
    int places;
    std::vector<MouseStep> steps;
};
const Gesture gestures[] = {
    {"Click", platform::MouseButton::Left, 1, {{platform::MouseKind::Press, 0}, {platform::MouseKind::Release, 0}}},
    {"RightClick", platform::MouseButton::Right, 1, {{platform::MouseKind::Press, 0}, {platform::MouseKind::Release, 0}}},
    {"WheelUp", platform::MouseButton::Left, 1, {{platform::MouseKind::WheelUp, 0}}},
    {"WheelDown", platform::MouseButton::Left, 1, {{platform::MouseKind::WheelDown, 0}}},
    {"Drag", platform::MouseButton::Left, 2, {{platform::MouseKind::Press, 0}, {platform::MouseKind::Drag, 1}, {platform::MouseKind::Release, 1}}},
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
std::optional<platform::Mouse> place_token(std::string_view t) {
    const std::size_t comma = t.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const int col = place_number(t.substr(0, comma), 80), row = place_number(t.substr(comma + 1), 25);
    if (col == 0 || row == 0) return std::nullopt;
    return platform::Mouse{platform::MouseKind::Press, platform::MouseButton::Left, col, row};
}

// The events of a mouse token of gesture g, appended to out.
bool parse_gesture(const Gesture &g, std::string_view token, std::vector<platform::Mouse> &out, std::string &error) {
    std::optional<platform::Mouse> at[2];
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
        platform::Mouse m = *at[s.place];
        m.kind = s.kind;
        m.button = g.button;
        out.push_back(m);
    }
    return true;
}

// One token of a key list: its keys, or its mouse events, appended to out.
bool parse_one_key(std::string_view token, std::vector<platform::ScriptKey> &out, std::string &error) {
    platform::ScriptKey k;
    if (token.size() > 1 && token[0] == '+') {
        k.ahead = true;
        token.remove_prefix(1);
    }
    const std::string_view name = token.substr(0, token.find('@'));
    for (const Gesture &g : gestures) {
        if (name != g.name) continue;
        std::vector<platform::Mouse> events;
        if (!parse_gesture(g, token, events, error)) return false;
        for (const platform::Mouse &m : events) out.push_back(platform::ScriptKey{platform::mouse_code(m), k.ahead, false});
        return true;
    }
    if (token == "Break") {
        k.brk = true;
    } else if (auto code = keys::by_name(token)) {
        k.code = *code;
    } else if (auto code = hex_token(token)) {
        k.code = *code;
    } else if (auto c = single_char(token); c && keys::for_char(*c)) {
        k.code = *keys::for_char(*c);
    } else {
        error = "unknown key '" + std::string(token) + "'";
        return false;
    }
    out.push_back(k);
    return true;
}

bool write_file(const std::string &name, const std::string &bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

bool parse_date(std::string_view s, platform::Date &d) {
    int y, m, day;
    char tail;
    const std::string str(s);
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' ||
        std::sscanf(str.c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &tail) != 3)
        return false;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || day < 1 || day > days[m - 1]) return false;
    if (m == 2 && day == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return false;
    d = platform::Date{y, day, m};
    return true;
}

struct Options {
    std::vector<platform::ScriptKey> keys;
    std::string dir;
    std::uint64_t free = 524288;
    platform::Date date = platform::local_today();
    std::string raw, text, png, html, cast;
    std::string font = kConsoleFont;
    vision::Kind vision = vision::Kind::Normal;
    std::vector<std::string> words;
};

int usage_error(const std::string &what) {
    std::fprintf(stderr, "vegu-colour-render: %s\nvegu-colour-render: see vegu-colour-render --help\n", what.c_str());
    return kUsageError;
}

}  // namespace

bool parse_key_list(std::string_view list, std::vector<platform::ScriptKey> &out, std::string &error) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < list.size() && list[j] != ' ' && list[j] != '\t' && list[j] != '\n' && list[j] != '\r')
            ++j;
        if (j > i && !parse_one_key(list.substr(i, j - i), out, error)) return false;
        i = j;
    }
    return true;
}

namespace {

// The most keys a script may hold, so that an endless key file cannot take all memory.
constexpr std::size_t kMostKeys = 1000000;

// One line of a key file, the number-th: its key, unless the line is blank.
bool add_key_line(std::string_view line, int number, std::vector<platform::ScriptKey> &out, std::string &error) {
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
    out.push_back(platform::ScriptKey{c.key < 0 ? 0 : c.key, false, false});
    return true;
}

}  // namespace

bool parse_key_file(std::string_view text, std::vector<platform::ScriptKey> &out, std::string &error) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (!add_key_line(line.substr(0, platform::kLongestLine), ++number, out, error)) return false;
    }
    return true;
}

bool read_key_file(const char *name, std::vector<platform::ScriptKey> &out, std::string &error) {
    std::FILE *f = platform::open_for_reading(name);
    if (!f) {
        error = "cannot read " + std::string(name) + ": " + platform::error_text(errno);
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
        error = "cannot read " + std::string(name) + ": " + platform::error_text(errno);
        ok = false;
    }
    std::fclose(f);
    return ok;
}

RunResult run_virtual(platform::VirtualBackend &b, Program program, const std::vector<std::string> &words) {
    std::vector<std::string> args{"vegu-colour"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    platform::select_backend(&b);
    RunResult r{false, 0, {}};
    try {
        program(int(args.size()), argv.data());
    } catch (const platform::ExitRequest &e) {
        r.code = e.code;
        r.report = platform::report();
    } catch (const platform::ScriptEnd &) {
        r.stopped = true;
        r.report = platform::report();
    }
    platform::select_backend(nullptr);
    return r;
}

std::string screen_text(const std::uint8_t *img) {
    std::string out;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) cp866::append_utf8(out, cp866::to_unicode[img[(row * 80 + col) * 2]]);
        out += '\n';
    }
    return out;
}

namespace {

constexpr int kInternalError = 70;

// A signal that ends the runner leaves no half-written file of the program behind.
void on_ending_signal(int sig) {
    platform::remove_unfinished_file();
    platform::end_as_signal(sig);
}

int render_run(int argc, char **argv, Program program) {
    Options o;
    bool words_only = false;  // after "--", unknown "--x" arguments are words
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--" && !words_only) {
            words_only = true;
            continue;
        }
        // Answered at once, before any option is acted on; after "--" they are the program's.
        if (!words_only && (arg == "--help" || arg == "-h")) {
            std::fputs(usage.c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : kOutputError;
        }
        if (!words_only && arg == "--version") {
            std::printf("vegu-colour-render %s\n", Version);
            return std::fflush(stdout) == 0 ? 0 : kOutputError;
        }
        std::string name = arg, value;
        bool has_value = false;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            has_value = true;
        }
        static const char *const known[] = {"--type", "--keys", "--dir", "--free-memory",
                                            "--date", "--raw", "--text", "--png", "--font",
                                            "--html", "--cast", "--vision"};
        bool is_option = false;
        for (const char *k : known) is_option = is_option || name == k;
        if (!is_option) {
            if (arg.rfind("--", 0) == 0 && !words_only) return usage_error("unknown option " + arg);
            o.words.push_back(arg);
            continue;
        }
        if (!has_value) {
            if (i + 1 >= argc) return usage_error(name + " needs a value");
            value = argv[++i];
        }
        std::string error;
        if (name == "--type") {
            if (!parse_key_list(value, o.keys, error)) return usage_error("--type: " + error);
        } else if (name == "--keys") {
            if (!read_key_file(value.c_str(), o.keys, error)) return usage_error("--keys " + value + ": " + error);
        } else if (name == "--dir") {
            o.dir = value;
        } else if (name == "--free-memory") {
            char *end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE)
                return usage_error("--free-memory takes a number of bytes, not '" + value + "'");
            o.free = n;
        } else if (name == "--date") {
            if (!parse_date(value, o.date)) return usage_error("--date takes YYYY-MM-DD, not '" + value + "'");
        } else if (name == "--raw") {
            o.raw = value;
        } else if (name == "--text") {
            o.text = value;
        } else if (name == "--png") {
            o.png = value;
        } else if (name == "--font") {
            o.font = value;
        } else if (name == "--html") {
            o.html = value;
        } else if (name == "--cast") {
            o.cast = value;
        } else if (name == "--vision") {
            const auto k = vision::kind_named(value);
            if (!k) return usage_error("--vision takes protan, deutan, tritan or achromat, not '" + value + "'");
            o.vision = *k;
        }
    }
    // Output files are named from where the runner was started, before the run's directory.
    char here[4096];
    const std::string start_dir = getcwd(here, sizeof here) ? here : ".";
    auto resolve = [&](const std::string &p) { return p.empty() || p[0] == '/' ? p : start_dir + "/" + p; };
    o.raw = resolve(o.raw);
    o.text = resolve(o.text);
    o.png = resolve(o.png);
    o.font = resolve(o.font);
    o.html = resolve(o.html);
    o.cast = resolve(o.cast);

    // The picture's font is checked before the run, so that a missing one costs no run.
    Font font;
    if (!o.png.empty()) {
        std::string problem;
        if (load_psf(o.font, font, problem) && (font.width != kCellWidth || font.height != kCellHeight))
            problem = "its glyphs are " + std::to_string(font.width) + " x " + std::to_string(font.height) + " pixels";
        if (!problem.empty()) {
            std::fprintf(stderr,
                         "vegu-colour-render: --png needs an 8 x 16 PSF console font; %s: %s\n"
                         "vegu-colour-render: the Debian package %s installs one as %s; or name a font with --font FILE\n",
                         o.font.c_str(), problem.c_str(), kConsoleFontPackage, kConsoleFont);
            return kNoFont;
        }
    }
    if (!o.dir.empty() && chdir(o.dir.c_str()) != 0)
        return usage_error("--dir: cannot enter " + o.dir + ": " + std::strerror(errno));

    platform::catch_ending_signals(on_ending_signal);
    platform::VirtualBackend b;
    b.keys.assign(o.keys.begin(), o.keys.end());
    b.free = o.free;
    b.date = o.date;
    const Colours16 colours = vision::vga_seen(o.vision);
    Cast cast;
    cast.colours = colours;
    if (!o.cast.empty()) {
        cast_begin(cast);
        b.on_screen_write = [&cast](const platform::VirtualBackend &v) { cast_frame(cast, v.screen, v.now_ms); };
    }
    const RunResult r = run_virtual(b, program, o.words);

    int status = r.stopped ? 0 : r.code;
    if (!o.raw.empty() && !write_file(o.raw, std::string(reinterpret_cast<const char *>(b.screen), platform::kScreenBytes))) {
        std::fprintf(stderr, "vegu-colour-render: cannot write %s\n", o.raw.c_str());
        status = kOutputError;
    }
    if (!o.text.empty() && !write_file(o.text, screen_text(b.screen))) {
        std::fprintf(stderr, "vegu-colour-render: cannot write %s\n", o.text.c_str());
        status = kOutputError;
    }
    if (!o.png.empty()) {
        std::string error;
        if (!write_png(o.png, b.screen, font, error, colours)) {
            std::fprintf(stderr, "vegu-colour-render: cannot write %s: %s\n", o.png.c_str(), error.c_str());
            status = kOutputError;
        }
    }
    if (!o.html.empty() && !write_file(o.html, screen_html(b.screen, colours))) {
        std::fprintf(stderr, "vegu-colour-render: cannot write %s\n", o.html.c_str());
        status = kOutputError;
    }
    if (!o.cast.empty() && !write_file(o.cast, cast.text)) {
        std::fprintf(stderr, "vegu-colour-render: cannot write %s\n", o.cast.c_str());
        status = kOutputError;
    }
    if (!r.report.empty()) std::fprintf(stderr, "vegu-colour-render: %s\n", r.report.c_str());
    if (r.stopped)
        std::printf("stopped: waiting for a key\n");
    else
        std::printf("exit %d\n", r.code);
    return status;
}

}  // namespace

int run_render(int argc, char **argv, Program program) {
    // Whatever goes wrong inside, the runner ends with a message of its own, not an abort.
    try {
        return render_run(argc, argv, program);
    } catch (const std::bad_alloc &) {
        std::fputs("vegu-colour-render: out of memory\n", stderr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vegu-colour-render: stopped by an unexpected error: %s\n", e.what());
    }
    return kInternalError;
}

}  // namespace render
