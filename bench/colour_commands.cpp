// The colour-file commands as a user runs them: vegu-colour --check, --list and --diff on a
// file of 40 entries, each a process of its own, set beside the same program answering
// --version, which is its start and end with nothing to do.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/colours.h"
#include "exch/exch.h"
#include "platform/virtual/virtual_backend.h"
#include "summary.h"
#include "support.h"

extern char **environ;

namespace {

// The directory of the commands' files, apart from the working directory, where the other
// benchmarks start the program: a vegu.col there would change their screens.
const char *const kFiles = "colour-commands";

// vegu.col of 40 entries, and vegu.bak: the palette before two entries changed.
void write_colour_files() {
    static const bool written = [] {
        bench::enter_work_dir();
        const std::filesystem::path work = std::filesystem::current_path();
        std::filesystem::create_directory(kFiles);
        std::filesystem::current_path(kFiles);
        platform::VirtualBackend b;
        platform::select_backend(&b);
        ResetColours();
        FileReport report;
        SaveColours(report);
        CM[0] = 0;
        GM[2] = 6;
        SaveColours(report);
        platform::select_backend(nullptr);
        ResetColours();
        std::filesystem::current_path(work);
        return true;
    }();
    (void)written;
}

// A file of the commands' directory.
std::string in_files(const char *name) { return std::string(kFiles) + "/" + name; }

// Runs vegu-colour with the words, its output to /dev/null; its exit status.
int run(std::vector<std::string> words) {
    words.insert(words.begin(), VEGU_TERMINAL_BINARY);
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void command(benchmark::State &state, const std::vector<std::string> &words, int code) {
    write_colour_files();
    for (auto _ : state)
        if (run(words) != code) state.SkipWithError("unexpected exit status");
}

void BM_VersionCommand(benchmark::State &state) { command(state, {"--version"}, 0); }
void BM_CheckCommand(benchmark::State &state) { command(state, {"--check", in_files("vegu.col")}, 0); }
void BM_ListCommand(benchmark::State &state) { command(state, {"--list", in_files("vegu.col")}, 0); }
void BM_DiffCommand(benchmark::State &state) { command(state, {"--diff", in_files("vegu.bak"), in_files("vegu.col")}, 1); }
BENCHMARK(BM_VersionCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool f1 = bench::figure("--check of 40 entries, ms", "BM_CheckCommand", "", 0, 50);
const bool f2 = bench::figure("--list of 40 entries, ms", "BM_ListCommand", "", 0, 50);
const bool f3 = bench::figure("--diff of 40 entries, ms", "BM_DiffCommand", "", 0, 50);
const bool r1 = bench::ratio("--check / --version", "BM_CheckCommand", "BM_VersionCommand", 0, 0);

}  // namespace
