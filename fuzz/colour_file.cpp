// The colour-file reader on arbitrary bytes, through a file in a directory of the target's own.
// Besides what the sanitizers find: the reader fills exactly the entries that the file's lines
// give, in pieces of at most 79 bytes as it reads them, and leaves the rest of the built-in
// palette alone; every colour stays 0-15 and every comment as it was; a watched load reports
// the whole rest of the file, piece by piece with its line, and fills the same table; the
// check of the file reads the same table and says its findings in the order of the lines; and
// what SaveColours writes of the table read back gives the same table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "common/colours.h"
#include "exch/check.h"
#include "exch/exch.h"
#include "fuzz_input.h"
#include "platform/virtual/virtual_backend.h"

namespace {

constexpr std::string_view Header = "VEGU-V5.0 Colour Configuration File\r\n";
constexpr const char *InputName = "input.col";

// A directory of the target's own, made once and removed at the end; on a memory file system
// where there is one, since every save syncs its file to disk. The target works in it (the
// colour file's names are relative) and goes back after each input, so that libFuzzer's own
// relative paths keep their meaning.
std::string own_dir;
void remove_own_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(own_dir, ignored);
}
void make_own_dir() {
    const bool shm = std::filesystem::is_directory("/dev/shm");
    own_dir =
        (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) / "vegu-fuzz-colours-XXXXXX";
    if (!::mkdtemp(own_dir.data())) fuzz::fail("no directory of its own");
    std::atexit(remove_own_dir);
}

// The working directory is the target's own while the object lives.
class InOwnDir {
public:
    InOwnDir() : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (back_ < 0 || ::chdir(own_dir.c_str()) != 0) fuzz::fail("cannot enter its own directory");
    }
    ~InOwnDir() {
        if (::fchdir(back_) != 0) fuzz::fail("cannot go back to the working directory");
        ::close(back_);
    }

private:
    int back_;
};

// The table the reader should leave: the built-in palette with each entry line of the file, in
// order, filling the next entry. The file is taken in the pieces the reader reads: a line up to
// and including its LF, at most 79 bytes; a piece's text ends at its first NUL.
int expected_table(std::string_view file, char *cm, char *gm) {
    if (file.substr(0, Header.size()) != Header) return 0;
    file.remove_prefix(Header.size());
    int n = 0;
    while (n < SIZE && !file.empty()) {
        std::size_t len = file.find('\n');
        len = len == std::string_view::npos ? file.size() : len + 1;
        if (len > 79) len = 79;
        const ColourLine c = DecodeColourLine(file.substr(0, len));
        file.remove_prefix(len);
        if (c.entry) {
            cm[n] = c.col;
            gm[n] = c.gnd;
            ++n;
        }
    }
    return n;
}

bool file_has_header(const std::uint8_t *data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char *>(data), size).substr(0, Header.size()) == Header;
}

void write_file(const char *name, const std::uint8_t *data, std::size_t size) {
    std::FILE *f = std::fopen(name, "wb");
    if (!f) fuzz::fail("cannot write the input file");
    if (size && std::fwrite(data, 1, size, f) != size) fuzz::fail("cannot write the input file");
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static platform::VirtualBackend machine;  // the calendar of SaveColours
    static const char *comments[SIZE];        // the fixed comments, which nothing may change
    static bool first = true;
    if (first) {
        make_own_dir();
        platform::select_backend(&machine);
        std::copy(COMM, COMM + SIZE, comments);
        first = false;
    }
    InOwnDir here;
    write_file(InputName, data, size);

    // The file read over the built-in palette.
    ResetColours();
    char cm[SIZE], gm[SIZE];
    std::memcpy(cm, CM, SIZE);
    std::memcpy(gm, GM, SIZE);
    const int want = expected_table({reinterpret_cast<const char *>(data), size}, cm, gm);
    const int n = LoadColours(InputName);
    FUZZ_CHECK(n == want);
    FUZZ_CHECK(std::memcmp(CM, cm, SIZE) == 0 && std::memcmp(GM, gm, SIZE) == 0);
    for (int i = 0; i < SIZE; ++i) {
        FUZZ_CHECK(CM[i] >= 0 && CM[i] <= 15);
        FUZZ_CHECK(GM[i] >= 0 && GM[i] <= 15);
        FUZZ_CHECK(COMM[i] == comments[i] && std::memchr(COMM[i], '\0', 80) != nullptr);
    }

    // Watched: the pieces are the file after the header, each with its line and its entry.
    if (file_has_header(data, size)) {
        std::string pieces;
        int line = 2, entries = 0;
        bool ok = true;
        ResetColours();
        const int watched = LoadColours(InputName, [&](const LineRead &r) {
            ok = ok && r.line == line && r.text.size() <= 79 && r.text.size() > 0;
            ok = ok && r.entry == (r.read.entry ? entries : -1);
            entries += r.read.entry;
            pieces += r.text;
            line += r.text.back() == '\n';
        });
        FUZZ_CHECK(ok && watched == n);
        FUZZ_CHECK(pieces == std::string_view(reinterpret_cast<const char *>(data), size).substr(Header.size()));
        FUZZ_CHECK(std::memcmp(CM, cm, SIZE) == 0 && std::memcmp(GM, gm, SIZE) == 0);
    }

    // Checked: the same table, the findings in the order of the lines.
    ResetColours();
    const CheckResult checked = CheckColourFile(InputName);
    FUZZ_CHECK(checked.entries == n);
    FUZZ_CHECK(std::is_sorted(checked.findings.begin(), checked.findings.end(),
                              [](const Finding &a, const Finding &b) { return a.line < b.line; }));
    FUZZ_CHECK(std::memcmp(CM, cm, SIZE) == 0 && std::memcmp(GM, gm, SIZE) == 0);

    // Written and read back: the same table, every entry filled.
    FileReport report;
    FUZZ_CHECK(SaveColours(report) == 1);
    for (int i = 0; i < SIZE; ++i) {
        CM[i] = char(15 - CM[i]);
        GM[i] = char(15 - GM[i]);
    }
    FUZZ_CHECK(LoadColours(ColourFileName) == SIZE);
    FUZZ_CHECK(std::memcmp(CM, cm, SIZE) == 0 && std::memcmp(GM, gm, SIZE) == 0);
    return 0;
}
