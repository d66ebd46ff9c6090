// The bytes the terminal frame writer sends per key, set beside what ncursesw writes for the
// same screen images, in 256 and in 16 colours.
//
// A terminal sends a frame when the program waits (for a key, a look at the keyboard, a
// delay), not at every composition: the compositions that follow one key reach it as one
// frame. So the reference run records the screen image and cursor at every wait where they
// changed, and the frames after each key up to the next key wait are that key's. The opening
// screen with the first editing screen, and the closing screen with the DOS screen put back,
// belong to no key: they are counted apart.
//
// Both byte streams are read back through libvterm; a frame where the two terminals show
// different cells is an error of the benchmark, not a figure.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "main/main.h"
#include "ncurses_screen.h"
#include "platform/keys.h"
#include "platform/terminal_vterm.h"
#include "render/runner.h"
#include "summary.h"
#include "support.h"
#include "terminal_frames.h"

namespace {

using bench::Frame;

// What a frame belongs to: the start, a key of one kind, or the end.
enum Kind { Opening, FirstScreen, Marker, Enter, PgDn, Move, HelpOpen, HelpClose, OtherKey, Closing, Dos, kKinds };
const char *const kKindName[kKinds] = {"opening",   "first_screen", "marker",    "enter",   "pgdn", "move",
                                       "help_open", "help_close",   "other_key", "closing", "dos"};
constexpr bool is_key(Kind k) { return k >= Marker && k <= OtherKey; }

// Twenty-five rounds of eight marker steps (which leave the marker two columns right of and
// two rows below the entry's pair, so that Enter changes it), Enter, PgDn, four moves of the
// raised window (6 6 2 2, then 4 4 8 8), F1 and Space to close the help box; then Alt-X and
// "n" for the save question: 402 keys.
std::vector<platform::ScriptKey> reference_keys() {
    const int digit[4] = {*keys::for_char(U'6'), *keys::for_char(U'2'), *keys::for_char(U'4'), *keys::for_char(U'8')};
    const int marker[8] = {keys::Right, keys::Down, keys::Right, keys::Up, keys::Right, keys::Down, keys::Left, keys::Down};
    std::vector<platform::ScriptKey> out;
    for (int round = 0; round < 25; ++round) {
        for (int k : marker) out.push_back({k});
        out.push_back({keys::Enter});
        out.push_back({keys::PgDn});
        const int *d = digit + 2 * (round % 2);
        for (int k : {d[0], d[0], d[1], d[1]}) out.push_back({k});
        out.push_back({keys::F1});
        out.push_back({keys::Space});
    }
    out.push_back({keys::AltX});
    out.push_back({*keys::for_char(U'n')});
    return out;
}

// The kind of each key of the script: the key after F1 closes the help box, whatever it is.
std::vector<Kind> key_kinds(const std::vector<platform::ScriptKey> &script) {
    std::vector<Kind> kinds;
    bool help_open = false;
    for (const platform::ScriptKey &k : script) {
        const int sym = k.code & 0xFF;
        Kind p = OtherKey;
        if (help_open) p = HelpClose;
        else if (k.code == keys::F1) p = HelpOpen;
        else if (k.code == keys::Up || k.code == keys::Down || k.code == keys::Left || k.code == keys::Right) p = Marker;
        else if (k.code == keys::Enter) p = Enter;
        else if (k.code == keys::PgDn) p = PgDn;
        else if (sym == '2' || sym == '4' || sym == '6' || sym == '8') p = Move;
        help_open = p == HelpOpen;
        kinds.push_back(p);
    }
    return kinds;
}

bool same_frame(const Frame &a, const Frame &b) {
    return a.img == b.img && a.cursor.shape == b.cursor.shape && a.cursor.col == b.cursor.col &&
           a.cursor.row == b.cursor.row;
}

struct KeyRun {
    std::vector<Frame> frames;       // what a terminal is sent, in order
    std::vector<Kind> kind;          // what each frame belongs to
    std::array<int, kKinds> keys{};  // how many keys of each kind
    std::size_t first_screen = 0;    // the frame of the first key wait: the marker in the grid
    bool ended = false;
};

const KeyRun &key_run() {
    static const KeyRun run = [] {
        bench::enter_work_dir();
        KeyRun r;
        const std::vector<platform::ScriptKey> script = reference_keys();
        const std::vector<Kind> kinds = key_kinds(script);
        // The last key's frames are the closing and DOS screens: it is counted as no key.
        for (std::size_t i = 0; i + 1 < kinds.size(); ++i) ++r.keys[kinds[i]];
        // The keys taken before each frame.
        std::vector<std::size_t> taken;
        auto record = [&](const platform::VirtualBackend &vb) {
            const Frame f = bench::frame_of(vb);
            if (!r.frames.empty() && same_frame(f, r.frames.back())) return;
            r.frames.push_back(f);
            taken.push_back(script.size() - vb.keys.size());
        };
        platform::VirtualBackend b;
        b.keys.assign(script.begin(), script.end());
        b.on_wait = record;
        const render::RunResult res = render::run_virtual(b, vegu_main, {});
        r.ended = !res.stopped && res.code == 0 && b.keys.empty();
        // The screen the program leaves: a terminal is sent it as the program ends.
        const std::size_t before_end = r.frames.size();
        record(b);
        for (std::size_t i = 0; i < r.frames.size(); ++i) {
            const std::size_t t = taken[i];
            if (i >= before_end) r.kind.push_back(Dos);
            else if (t == 0) r.kind.push_back(i + 1 < taken.size() && taken[i + 1] == 0 ? Opening : FirstScreen);
            else if (t == script.size()) r.kind.push_back(Closing);
            else r.kind.push_back(kinds[t - 1]);
            if (r.kind.back() == FirstScreen) r.first_screen = i;
        }
        return r;
    }();
    return run;
}

// The terminals the frame writer's bytes are measured for, by what REP may repeat there: xterm
// once it has answered as xterm (every character), tmux (one-byte characters), and a terminal
// not known (none).
constexpr term::Repeat kRepeatOf[] = {term::Repeat::Every, term::Repeat::Ascii, term::Repeat::None};
const char *const kTerminalName[] = {"xterm", "tmux", "not known"};

// The frame writer's bytes for each frame of the run, from a terminal nothing is known of.
std::vector<std::string> written(const KeyRun &run, term::Colours mode, term::Repeat repeat) {
    const term::Layout layout = bench::layout_for(mode, repeat);
    term::Shown shown;
    std::vector<std::string> out(run.frames.size());
    for (std::size_t i = 0; i < run.frames.size(); ++i)
        term::write_frame(out[i], shown, run.frames[i].img.data(), true, run.frames[i].cursor, layout);
    return out;
}

std::string describe(const vt::Emulator::Cell &c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "U+%04X fg %06X bg %06X", unsigned(c.ch), unsigned(c.fg), unsigned(c.bg));
    return buf;
}

// The two byte streams through a terminal emulator each: the first frame after which they
// show different cells (a blank's foreground aside) or a different cursor, described; empty
// when they draw the same screens.
std::string first_difference(const KeyRun &run, const std::vector<std::string> &ours, const bench::NcursesRun &nc) {
    vt::Emulator a(25, 80), b(25, 80);
    b.feed(nc.setup);
    for (std::size_t i = 0; i < ours.size(); ++i) {
        a.feed(ours[i]);
        b.feed(nc.frames[i]);
        const std::string where = "frame " + std::to_string(i) + " (" + kKindName[run.kind[i]] + "): ";
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                vt::Emulator::Cell x = a.cell(col, row), y = b.cell(col, row);
                for (vt::Emulator::Cell *c : {&x, &y}) {
                    if (c->ch == 0) c->ch = U' ';
                    if (c->ch == U' ' || c->ch == U'\u00A0') c->fg = 0;
                }
                if (x == y) continue;
                return where + "cell " + std::to_string(col + 1) + "," + std::to_string(row + 1) + " shows " + describe(x) +
                       " from the writer, " + describe(y) + " from ncurses" +
                       (a.unknown.empty() ? "" : "; the writer's not understood: " + a.unknown) +
                       (b.unknown.empty() ? "" : "; ncurses' not understood: " + b.unknown);
            }
        if (a.cursor_visible != b.cursor_visible ||
            (a.cursor_visible && (a.cursor().row != b.cursor().row || a.cursor().col != b.cursor().col)))
            return where + "the cursor differs";
    }
    return {};
}

// Everything measured of the run in one colour mode, once: both programs' bytes, checked to
// draw the same, and the lower bound, per kind of frame.
struct Measured {
    std::string error;
    std::array<double, kKinds> ours{}, theirs{}, bound{};
    double blink = 0, blink_steps = 0;         // the idle blink's steps after the first
    double blink_last = 0, blink_lasts = 0;    // the same, with the marker in column 80
    double blink_first = 0, blink_firsts = 0;  // the first period after a key's frame
    double blink_all = 0, blink_minimum = 0;   // every step, and the lower bound's for them
};

const Measured &measured(term::Colours mode, term::Repeat repeat) {
    static std::map<std::pair<term::Colours, term::Repeat>, Measured> cache;
    if (const auto it = cache.find({mode, repeat}); it != cache.end()) return it->second;
    Measured &m = cache[{mode, repeat}];
    const KeyRun &run = key_run();
    if (!run.ended) {
        m.error = "the reference run did not take every key and end normally";
        return m;
    }
    const std::vector<std::string> ours = written(run, mode, repeat);
    const bench::NcursesRun nc = bench::draw_with_ncurses(run.frames, true, mode, "xterm-256color");
    m.error = !nc.error.empty() ? nc.error : first_difference(run, ours, nc);
    if (!m.error.empty()) return m;
    bench::LowerBound bound(mode);
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        m.ours[run.kind[i]] += double(ours[i].size());
        m.theirs[run.kind[i]] += double(nc.frames[i].size());
        m.bound[run.kind[i]] += double(bound.frame(run.frames[i].img.data()));
    }
    // The idle blink at every key wait of the editing loop where something blinks (the first
    // editing screen and each screen after a key, the marker in the grid at every place the run
    // takes it): about a second of it, four steps with nothing else changed, the blink phase
    // turning off, on, off and on again. The first period (off and on) after a key's frame may
    // have to move the cursor and set the colours; the one after it is what an idle screen
    // costs for as long as it stays idle: a backspace and the character, where the marker is not
    // in column 80
    // (there the cursor is moved back to it: terminals disagree on what a backspace does after a
    // character written in the last column), counted apart. Its minimum is the lower bound's
    // for the same steps.
    const term::Layout layout = bench::layout_for(mode, repeat);
    term::Shown shown;
    bench::LowerBound least(mode);
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        const Frame &f = run.frames[i];
        std::string out;
        term::write_frame(out, shown, f.img.data(), true, f.cursor, layout);
        least.frame(f.img.data());
        bool blinks = false, last_column = false;  // something blinks; in column 80
        for (int k = 0; k < 2000; ++k)
            if (f.img[std::size_t(2 * k + 1)] & 0x80) {
                blinks = true;
                last_column = last_column || k % 80 == 79;
            }
        if (i < run.first_screen || run.kind[i] == Closing || run.kind[i] == Dos || !blinks) continue;
        term::Shown idle = shown;
        bench::LowerBound idle_least = least;
        int step = 0;
        for (bool blink_on : {false, true, false, true}) {
            const bool first = step++ < 2;
            out.clear();
            term::write_frame(out, idle, f.img.data(), blink_on, f.cursor, layout);
            double &bytes = first ? m.blink_first : last_column ? m.blink_last : m.blink;
            double &steps = first ? m.blink_firsts : last_column ? m.blink_lasts : m.blink_steps;
            bytes += double(out.size());
            steps += 1;
            m.blink_minimum += double(idle_least.frame(f.img.data(), blink_on));
            m.blink_all += double(out.size());
        }
    }
    return m;
}

term::Colours mode_of(const benchmark::State &state) {
    return state.range(0) == 0 ? term::Colours::X256 : term::Colours::Ansi16;
}

// The layout of the terminal the benchmark's second argument names.
term::Layout layout_of(const benchmark::State &state) {
    return bench::layout_for(mode_of(state), kRepeatOf[state.range(1)]);
}

// What both benchmarks start with: their colour mode and terminal named, the run measured
// there; nothing when the run or the check failed, which the benchmark then reports as its
// error.
const Measured *measured_for(benchmark::State &state) {
    const term::Colours mode = mode_of(state);
    state.SetLabel(std::string(mode == term::Colours::X256 ? "256 colours, " : "16 colours, ") +
                   kTerminalName[state.range(1)]);
    const Measured &m = measured(mode, kRepeatOf[state.range(1)]);
    if (m.error.empty()) return &m;
    state.SkipWithError(m.error.c_str());
    return nullptr;
}

// The frame writer over the whole run, timed; per key of each kind, its bytes beside ncurses'
// (name_nc) and their ratio (name_to_ncurses).
void BM_TerminalKeys(benchmark::State &state) {
    const Measured *got = measured_for(state);
    if (!got) return;
    const Measured &m = *got;
    const KeyRun &run = key_run();
    const term::Layout layout = layout_of(state);
    std::string out;
    for (auto _ : state) {
        term::Shown shown;
        for (const Frame &f : run.frames) {
            out.clear();
            term::write_frame(out, shown, f.img.data(), true, f.cursor, layout);
            benchmark::DoNotOptimize(out.data());
        }
    }
    double keys = 0, ours = 0, theirs = 0, bound = 0;
    for (int k = 0; k < kKinds; ++k) {
        const Kind p = Kind(k);
        if (!is_key(p)) continue;
        keys += run.keys[p];
        ours += m.ours[p];
        theirs += m.theirs[p];
        bound += m.bound[p];
        if (p == OtherKey) continue;
        const std::string name = kKindName[p];
        state.counters[name] = m.ours[p] / run.keys[p];
        state.counters[name + "_nc"] = m.theirs[p] / run.keys[p];
        state.counters[name + "_to_ncurses"] = m.ours[p] / m.theirs[p];
    }
    // The whole session: every frame, the start's and the end's too.
    double session = 0, session_nc = 0;
    for (int k = 0; k < kKinds; ++k) {
        session += m.ours[std::size_t(k)];
        session_nc += m.theirs[std::size_t(k)];
    }
    state.counters["session"] = session;
    state.counters["session_nc"] = session_nc;
    state.counters["session_to_ncurses"] = session / session_nc;
    state.counters["keys"] = keys;
    state.counters["per_key"] = ours / keys;
    state.counters["per_key_nc"] = theirs / keys;
    state.counters["to_ncurses"] = ours / theirs;
    state.counters["to_lower_bound"] = ours / bound;
    state.counters["marker_to_lower_bound"] = m.ours[Marker] / m.bound[Marker];
}
BENCHMARK(BM_TerminalKeys)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// The screens that belong to no key, each its bytes beside ncurses', and the idle blink: its
// bytes per step, and against their minimum. Two steps of the blink on the first editing
// screen are timed.
void BM_TerminalScreens(benchmark::State &state) {
    const Measured *got = measured_for(state);
    if (!got) return;
    const Measured &m = *got;
    const KeyRun &run = key_run();
    const term::Layout layout = layout_of(state);
    const Frame &f = run.frames[run.first_screen];
    term::Shown shown;
    std::string out;
    term::write_frame(out, shown, f.img.data(), true, f.cursor, layout);
    bool blink_on = true;
    for (auto _ : state) {
        blink_on = !blink_on;
        out.clear();
        term::write_frame(out, shown, f.img.data(), blink_on, f.cursor, layout);
        benchmark::DoNotOptimize(out.data());
    }
    double ours = 0, theirs = 0;
    for (Kind p : {Opening, FirstScreen, Closing, Dos}) {
        state.counters[kKindName[p]] = m.ours[p];
        state.counters[std::string(kKindName[p]) + "_nc"] = m.theirs[p];
        ours += m.ours[p];
        theirs += m.theirs[p];
    }
    state.counters["to_ncurses"] = ours / theirs;
    state.counters["blink"] = m.blink / m.blink_steps;
    state.counters["blink_last_column"] = m.blink_last / m.blink_lasts;
    state.counters["blink_first"] = m.blink_first / m.blink_firsts;
    state.counters["blink_minimum"] = m.blink_minimum / (m.blink_steps + m.blink_lasts + m.blink_firsts);
    state.counters["blink_to_minimum"] = m.blink_all / m.blink_minimum;
}
BENCHMARK(BM_TerminalScreens)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kNanosecond);

// The summary's lines for one colour mode, xterm known: bytes over ncurses' for the whole
// session, per key kind and overall, the first screen's bytes, the marker step over the lower
// bound, the idle blink over its minimum; and the session's bytes over ncurses' in tmux and on
// a terminal not known.
bool summary_for(const char *colours, const char *arg, double session_most, double overall_most) {
    const std::string keys = std::string("BM_TerminalKeys/") + arg + "/0",
                      screens = std::string("BM_TerminalScreens/") + arg + "/0";
    const std::string of = std::string(", ") + colours;
    auto figure = [&](const std::string &what, const std::string &bench, const std::string &counter, double most) {
        bench::figure(what.c_str(), bench.c_str(), counter.c_str(), 0, most);  // the summary keeps copies
    };
    figure("terminal / ncurses" + of + ", xterm, the session", keys, "session_to_ncurses", session_most);
    figure("terminal / ncurses" + of + ", tmux, the session", std::string("BM_TerminalKeys/") + arg + "/1",
           "session_to_ncurses", 0);
    figure("terminal / ncurses" + of + ", not known, the session", std::string("BM_TerminalKeys/") + arg + "/2",
           "session_to_ncurses", 0);
    figure("terminal bytes per key" + of, keys, "per_key", 0);
    figure("terminal / ncurses" + of + ", every key", keys, "to_ncurses", overall_most);
    const std::pair<Kind, const char *> kinds[] = {{Marker, "marker step"}, {Enter, "Enter"},
                                                   {PgDn, "PgDn"},          {Move, "window move"},
                                                   {HelpOpen, "help open"}, {HelpClose, "help close"}};
    for (const auto &[p, name] : kinds)
        figure("terminal / ncurses" + of + ", " + name, keys, std::string(kKindName[p]) + "_to_ncurses", 1);
    figure("terminal / ncurses" + of + ", start, end", screens, "to_ncurses", 0);
    figure("first screen, bytes" + of, screens, "first_screen", 0);
    figure("first screen, ncurses' bytes" + of, screens, "first_screen_nc", 0);
    figure("marker step / lower bound" + of, keys, "marker_to_lower_bound", 1);
    figure("idle blink, bytes per step once idle" + of, screens, "blink", 2.5);
    figure("idle blink, the same in the last column" + of, screens, "blink_last_column", 0);
    figure("idle blink, its first period after a key" + of, screens, "blink_first", 0);
    figure("idle blink / its minimum" + of, screens, "blink_to_minimum", 1.5);
    return true;
}

const bool s1 = summary_for("256 colours", "0", 0.42, 0.45);
const bool s2 = summary_for("16 colours", "1", 0.45, 0.45);

}  // namespace
