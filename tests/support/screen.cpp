/*
 * Gives tests a virtual machine to run on, compares character cells with pictures drawn as text,
 * and runs programs to collect their output. The picture checks for a screen and for one window
 * both end in cells_match, which turns the expected UTF-8 into CP866 and compares it with pairs of
 * character and attribute bytes. The renderer helpers all go through run_process, which forks,
 * reads one pipe to its end and only then reaps the child. Machine and TempDir tie their set-up
 * and clean-up to an object's life.
 */
#include "support/screen.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp866.h"
#include "render/runner.h"
#include "wnd/wnd.h"

namespace vt {

Machine::Machine() {
    platform::select_backend(&b);
    InitWindows();
}

// Undoes the constructor in reverse: the windows are closed while the backend is still selected.
Machine::~Machine() {
    CloseAllWindows();
    platform::select_backend(nullptr);
}

std::string printable(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        // Unsigned first: where char is signed, byte 0x80 would otherwise be negative, miss the
        // hex form's two digits and print as FFFFFF80.
        const std::uint8_t c = std::uint8_t(ch);
        if (c == 0x1B) out += "\\e";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c >= 0x20 && c < 0x7F) out += char(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string row_text(const std::uint8_t *cells, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) cp866::append_utf8(out, cp866::to_unicode[cells[i * 2]]);
    return out;
}

std::vector<int> stacking() {
    std::vector<int> out;
    // The list ends at -1 or, when full, at kWindows; the bound is tested first so that no entry
    // past the end is read.
    for (int p = 0; p < kWindows && wnd_list[p] != -1; ++p) out.push_back(wnd_list[p]);
    return out;
}

namespace {

std::vector<int> to_bytes(const std::string &utf8) {
    std::vector<int> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = cp866::next_utf8(utf8.data(), utf8.size(), i);
        // The index moves on inside next_utf8. A space is always 0x20 here, which cells_match
        // relies on for blanks.
        out.push_back(c == U' ' ? 0x20 : cp866::from_unicode(c));
    }
    return out;
}

// When two letters share an attribute, the first in the map's order is reported.
char letter_for(std::uint8_t a, const std::map<char, std::uint8_t> &legend) {
    for (const auto &[k, v] : legend)
        if (v == a) return k;
    return '#';
}

}  // namespace

::testing::AssertionResult cells_match(const std::uint8_t *cells, int stride, const Picture &p) {
    bool ok = true;
    std::ostringstream want, got, marks;
    for (std::size_t r = 0; r < p.chars.size(); ++r) {
        const std::vector<int> row = to_bytes(p.chars[r]);
        // The stride counts cells, each two bytes: with a stride of 80, row r = 2 starts at byte
        // 320.
        const std::uint8_t *line = cells + r * std::size_t(stride) * 2;
        std::string mark(row.size(), ' ');
        std::string got_colours;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // An expected space also accepts a cell holding character 0.
            bool same = line[c * 2] == row[c] || (row[c] == 0x20 && line[c * 2] == 0);
            // A colour is compared only where the picture gives one other than '?'; a letter not
            // in the legend makes the cell differ.
            if (r < p.colours.size() && c < p.colours[r].size() && p.colours[r][c] != '?') {
                auto it = p.legend.find(p.colours[r][c]);
                same = same && it != p.legend.end() && it->second == line[c * 2 + 1];
            }
            got_colours += letter_for(line[c * 2 + 1], p.legend);
            if (!same) {
                mark[c] = '^';
                ok = false;
            }
        }
        want << "  " << p.chars[r] << (r < p.colours.size() ? "   " + p.colours[r] : "") << "\n";
        got << "  " << row_text(line, int(row.size())) << (r < p.colours.size() ? "   " + got_colours : "") << "\n";
        got << "  " << mark << "\n";
    }
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream legend;
    for (const auto &[k, v] : p.legend) legend << k << "=0x" << std::hex << int(v) << std::dec << " ";
    return ::testing::AssertionFailure() << "\nexpected:\n"
                                         << want.str() << "actual (^ marks a difference):\n"
                                         << got.str() << "legend: " << legend.str() << "#=other";
}

::testing::AssertionResult screen_matches(const std::uint8_t *screen, int x0, int y0, const Picture &p) {
    // x0 and y0 count from 1: column 10, row 5 is byte (4 * 80 + 9) * 2 = 658.
    return cells_match(screen + ((y0 - 1) * 80 + (x0 - 1)) * 2, 80, p);
}

::testing::AssertionResult window_matches(int num, const Picture &p) {
    if (num < 1 || num >= kWindows || !w[num].act)
        return ::testing::AssertionFailure() << "window " << num << " is not open";
    // A window's cells are stored at its own width, both edges included: columns 10 to 45 give a
    // stride of 36.
    return cells_match(wnd_mass[num], w[num].x1 - w[num].x0 + 1, p);
}

Render run_process(const std::vector<std::string> &argv, Capture capture, const Environment &env) {
    // The arguments and the environment are laid out before the fork: a test may run threads
    // (the browser tests' proxy), and the child of a threaded process must not allocate.
    std::vector<std::string> copy = argv;
    std::vector<char *> args;
    for (std::string &a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    // A copy of its own, since envp() fills the object's pointer list; it must stay unchanged
    // until the exec.
    Environment environment = env;
    char *const *envp = environment.envp();
    int out[2];
    if (pipe(out) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        // With OutAndErr both streams share the one pipe; otherwise the stream not asked for goes
        // to /dev/null.
        dup2(capture == Capture::Err ? null : out[1], 1);
        dup2(capture == Capture::Out ? null : out[1], 2);
        close(out[0]);
        close(out[1]);
        // The program is looked up through the PATH of the test process, not the one in envp.
        execvpe(args[0], args.data(), envp);
        // Reached only if the exec failed; _exit keeps the child from flushing the stdio buffers
        // and running the exit handlers it inherited.
        _exit(127);
    }
    // While the parent held this end open, the read loop would never see end of file. Reading
    // comes before waitpid because a child blocked on a full pipe would never exit.
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported as in a shell: signal 9 gives 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

namespace {

Render run_renderer(const std::vector<std::string> &args, Capture capture) {
    std::vector<std::string> argv{VEGU_RENDER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, capture);
}

}  // namespace

Render render(const std::vector<std::string> &args) { return run_renderer(args, Capture::Out); }

Render render_all(const std::vector<std::string> &args) { return run_renderer(args, Capture::OutAndErr); }

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vegu-test-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl itself; on failure the path is empty.
    path_ = mkdtemp(tmpl.data()) ? tmpl : "";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Gives the owner access again in case a test took it away, so the contents can be removed.
    // The error_code forms keep file-system errors from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string; exists() tells the two apart.
std::string TempDir::read(const std::string &name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TempDir::write(const std::string &name, const std::string &bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool TempDir::exists(const std::string &name) const { return std::filesystem::exists(file(name)); }

}  // namespace vt
