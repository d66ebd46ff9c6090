// vegu-colour itself on a pseudo-terminal, as a user starts it:
//
// - from its start to its first frame, on a terminal that answers nothing (the start never
//   waits for the terminal's answers) and on one that answers as a terminal emulator does;
//   and on the silent one with the title screens' tune on the sound card (--sound=card, the
//   sound library's default device writing into a file of the work directory), whose library
//   and device are opened only once the first frame is out;
// - the marker steps in the grid, each key's bytes against the lower bound for the change the
//   terminal shows after it, the free-memory readout's digits included where they change.
//
// The terminal is TERM=xterm-256color without COLORTERM: 256 colours, the probe asking all it
// can. Its screen is read back through libvterm.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/cp866.h"
#include "platform/pty_child.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal_vterm.h"
#include "summary.h"
#include "support.h"
#include "support/environment.h"
#include "terminal_frames.h"

namespace {

using Clock = std::chrono::steady_clock;

// vegu-colour on a pseudo-terminal of 80 x 25; `answering`: the emulator's answers (the device
// attributes) go back to it, `delay_ms` after they were asked for, as over a slow link; `card`:
// the tune on the sound card, whose default device is a file in the work directory (the sound
// library's configuration in a home of its own there).
class Pty : public vt::PtyChild {
public:
    explicit Pty(bool answering, bool card = false, int delay_ms = 0) : e(25, 80), answering_(answering), delay_(delay_ms) {
        if (card) {
            const std::string here = std::filesystem::current_path().string();
            std::filesystem::create_directories(here + "/card-home");
            std::ofstream(here + "/card-home/.asoundrc")
                << "pcm.!default { type file slave.pcm \"null\" file \"" << here << "/card.wav\" format \"wav\" }\n";
        }
        started = Clock::now();
        // Without a display the tune rings the bell, unless it is to be on the card, whose
        // library reads its configuration from the home given.
        if (card) env.set("HOME", (std::filesystem::current_path() / "card-home").string());
        std::vector<char *> argv = {const_cast<char *>(VEGU_TERMINAL_BINARY)};
        if (card) argv.push_back(const_cast<char *>("--sound=card"));
        argv.push_back(nullptr);
        char *const *envp = env.envp();
        start(25, 80, [&] { execve(argv[0], argv.data(), envp); });
    }
    // Reads what comes within ms; the bytes read.
    std::size_t pump(int ms) {
        const std::string got = read_some(ms);
        if (got.empty()) return 0;
        output += got;
        e.feed(got);
        if (!e.replies.empty() && answering_) held_.push_back({Clock::now() + std::chrono::milliseconds(delay_), e.replies});
        e.replies.clear();
        send_due();
        return got.size();
    }
    // The answers whose time has come, sent.
    void send_due() {
        while (!held_.empty() && held_.front().first <= Clock::now()) {
            send(held_.front().second);
            held_.erase(held_.begin());
        }
    }
    // Reads until a row shows the text, for at most 10 s; whether it did.
    bool shows(const std::string &text) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            for (int row = 0; row < 25; ++row)
                if (e.row_text(row).find(text) != std::string::npos) return true;
            if (closed || Clock::now() >= until) return false;
            pump(5);
            send_due();
        }
    }
    // Reads until nothing has come for quiet_ms; the bytes read.
    std::size_t settle(int quiet_ms) {
        std::size_t n = 0;
        for (std::size_t got; (got = pump(quiet_ms)) > 0;) n += got;
        return n;
    }
    // Reads until the first frame has come (the synchronized update it opens the frame with,
    // closed), for at most 5 s; whether it came.
    bool first_frame() {
        const auto until = started + std::chrono::seconds(5);
        while (output.find("\x1b[?2026l") == std::string::npos && !closed && Clock::now() < until) pump(5);
        return output.find("\x1b[?2026l") != std::string::npos;
    }

    vt::Emulator e;
    std::string output;
    Clock::time_point started;

private:
    vt::Environment env{{"TERM", "xterm-256color"}};  // nothing of the caller's
    bool answering_;
    int delay_;
    std::vector<std::pair<Clock::time_point, std::string>> held_;  // answers on their way, and when they arrive
};

// From the fork of the program to the end of its first frame (the synchronized update it opens
// the frame with, closed), in milliseconds.
void BM_FirstFrame(benchmark::State &state) {
    bench::enter_work_dir();
    const bool answering = state.range(0) == 1, card = state.range(0) == 2;
    state.SetLabel(answering ? "answering terminal" : card ? "silent terminal, tune on the sound card" : "silent terminal");
    for (auto _ : state) {
        Pty p(answering, card);
        if (!p.first_frame()) {
            state.SkipWithError("no first frame within 5 s");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - p.started).count());
    }
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The terminal's screen as a screen image: each cell's character in code page 866 and, by the
// 256 colours the frame writer sends for each VGA colour, its colours.
std::array<std::uint8_t, 4000> image_of(const vt::Emulator &e) {
    static const std::map<std::uint32_t, int> vga_of = [] {
        std::map<std::uint32_t, int> m;
        vt::Emulator probe(1, 16);
        std::string s;
        for (int v = 0; v < 16; ++v) s += "\x1b[48;5;" + std::to_string(term::xterm256_of(v)) + "m ";
        probe.feed(s);
        for (int v = 0; v < 16; ++v) m[probe.cell(v, 0).bg] = v;
        return m;
    }();
    std::array<std::uint8_t, 4000> img{};
    for (int i = 0; i < 2000; ++i) {
        const auto c = e.cell(i % 80, i / 80);
        const int ch = cp866::from_unicode(c.ch == 0 ? U' ' : c.ch);
        const auto fg = vga_of.find(c.fg), bg = vga_of.find(c.bg);
        img[std::size_t(2 * i)] = std::uint8_t(ch < 0 ? '?' : ch);
        img[std::size_t(2 * i + 1)] =
            std::uint8_t((fg == vga_of.end() ? 7 : fg->second) | (bg == vga_of.end() ? 0 : bg->second & 7) << 4);
    }
    return img;
}

// Marker steps in the grid, each typed once the screen has settled after the one before: its
// bytes, and the lower bound for the change between the two settled screens (the blink's
// steps and the readout's digits, where they fell in, on both sides).
void BM_MarkerStepOnPty(benchmark::State &state) {
    bench::enter_work_dir();
    const char *const steps[] = {"\x1b[C", "\x1b[B", "\x1b[C", "\x1b[A", "\x1b[C", "\x1b[B", "\x1b[D", "\x1b[B"};
    double bytes = 0, bound = 0, keys = 0;
    for (auto _ : state) {
        // A key typed before the program has taken the terminal would be flushed away: the
        // opening screen is ended once it shows.
        Pty p(false);
        if (!p.first_frame()) {
            state.SkipWithError("no first frame within 5 s");
            return;
        }
        p.send(" ");
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (p.e.row_text(23).find("0 :") == std::string::npos && !p.closed && Clock::now() < until) p.pump(20);
        if (p.e.row_text(23).find("0 :") == std::string::npos) {
            state.SkipWithError("the editing screen did not come within 10 s");
            return;
        }
        p.settle(100);
        bench::LowerBound least(term::Colours::X256);
        std::array<std::uint8_t, 4000> before = image_of(p.e);
        least.frame(before.data());
        for (int round = 0; round < 5; ++round)
            for (const char *k : steps) {
                p.send(k);
                bytes += double(p.settle(40));
                const std::array<std::uint8_t, 4000> after = image_of(p.e);
                bound += double(least.frame(after.data()));
                ++keys;
            }
    }
    state.counters["keys"] = keys;
    state.counters["marker"] = bytes / keys;
    state.counters["marker_to_lower_bound"] = bytes / bound;
}
BENCHMARK(BM_MarkerStepOnPty)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the key that ends the closing screen (its tune over) to the end of the process, the run
// ended at once after its start: on a terminal whose answers came long before (`/0`), and on
// one whose answers are still on their way, each coming 600 ms after it was asked for (`/1`, as
// over a slow link), which the end reads before it gives the terminal back.
void BM_QuitTime(benchmark::State &state) {
    bench::enter_work_dir();
    const int delay = state.range(0) == 0 ? 0 : 600;
    state.SetLabel(delay == 0 ? "answers in" : "answers 600 ms on their way");
    for (auto _ : state) {
        Pty p(true, false, delay);
        // From the opening screen to the closing one: each screen awaited, then its key sent.
        struct Step {
            const char *shown, *key, *missing;
        };
        const Step steps[] = {{"Press Any Key...", " ", "no opening screen within 10 s"},
                              {"0 :", "\x1bx", "no editing screen within 10 s"},
                              {"Do You Want to Save New Pallet?", "n", "no save question within 10 s"},
                              {"The End.", nullptr, "no closing screen within 10 s"}};
        for (const Step &step : steps) {
            if (!p.shows(step.shown)) {
                state.SkipWithError(step.missing);
                return;
            }
            if (step.key) p.send(step.key);
        }
        // The closing screen's tune over, so that the time is the end's alone.
        const auto tune = Clock::now() + std::chrono::milliseconds(100);
        while (Clock::now() < tune) p.pump(5);
        const auto from = Clock::now();
        p.send(" ");
        int status = 0;
        while (waitpid(p.pid, &status, WNOHANG) == 0) {
            p.pump(1);
            p.send_due();
        }
        p.ended = true;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - from).count());
    }
}
BENCHMARK(BM_QuitTime)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

const bool f1 =
    bench::figure("start to first frame, silent terminal, ms", "BM_FirstFrame/0/iterations:20/manual_time", "", 0, 10);
const bool f2 =
    bench::figure("start to first frame, answering terminal, ms", "BM_FirstFrame/1/iterations:20/manual_time", "", 0, 10);
const bool f5 = bench::figure("start to first frame, silent terminal, tune on the sound card, ms",
                              "BM_FirstFrame/2/iterations:20/manual_time", "", 0, 10);
const bool f3 = bench::figure("marker step on the pty, bytes", "BM_MarkerStepOnPty", "marker", 0, 0);
const bool f4 = bench::figure("marker step on the pty / lower bound", "BM_MarkerStepOnPty", "marker_to_lower_bound", 0, 1);
const bool f6 = bench::figure("quit, the answers in, ms", "BM_QuitTime/0/iterations:5/manual_time", "", 0, 0);
const bool f7 =
    bench::figure("quit, the answers 600 ms on their way, ms", "BM_QuitTime/1/iterations:5/manual_time", "", 0, 0);

}  // namespace
