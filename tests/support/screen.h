// Test support: a virtual machine to run window code on, pictures of cells that read like the
// screen, and the headless runner run as a separate process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/virtual_backend.h"
#include "support/environment.h"

namespace vt {

// The virtual platform selected for one test, with the window table set up on it.
class Machine {
public:
    Machine();
    ~Machine();
    platform::VirtualBackend b;
};

// Compares a block of cells with a picture: rows of the characters as they show (UTF-8),
// and rows of one letter per cell naming its attribute in the legend ('?' for any).
// Cells are laid out as on the screen, `stride` cells per row of the image.
struct Picture {
    std::vector<std::string> chars = {};
    std::vector<std::string> colours = {};  // may be empty: characters only
    std::map<char, std::uint8_t> legend = {};
};
::testing::AssertionResult cells_match(const std::uint8_t *cells, int stride, const Picture &p);

// The same for the screen image from column x0, row y0 (1-based).
::testing::AssertionResult screen_matches(const std::uint8_t *screen, int x0, int y0, const Picture &p);

// The same for a whole window's buffer.
::testing::AssertionResult window_matches(int num, const Picture &p);

// The characters of n cells as UTF-8.
std::string row_text(const std::uint8_t *cells, int n);

// Bytes as a failure message can show them: printable ASCII as it is, Esc as \e, CR, LF and tab
// as \r, \n and \t, every other byte as \xHH.
std::string printable(std::string_view bytes);

// The window list as it stands, from the bottom up: window 0, the saved DOS screen, first.
std::vector<int> stacking();

// A program run as its own process, standard input from /dev/null, searched on PATH, in an
// environment of nothing but `env`.
struct Render {
    int status;          // its exit status, or 128 + the signal that ended it
    std::string output;  // what it wrote on the captured streams
};
enum class Capture {
    Out,        // standard output; standard error to /dev/null
    OutAndErr,  // both, in the order written
    Err,        // standard error; standard output to /dev/null
};
Render run_process(const std::vector<std::string> &argv, Capture capture, const Environment &env = Environment());

// The headless runner with these arguments; its standard output.
Render render(const std::vector<std::string> &args);

// The same with its standard output and error together.
Render render_all(const std::vector<std::string> &args);

// A fresh empty directory for one test; removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::string read(const std::string &name) const;
    void write(const std::string &name, const std::string &bytes) const;
    bool exists(const std::string &name) const;

private:
    std::string path_;
};

}  // namespace vt
