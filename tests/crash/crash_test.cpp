// Kills and races: the headless runner killed at each system call that changes a file, in every
// layout of the colour file, and two runners saving at once with their calls delayed at random.
// After a kill and one more start, every name of the colour file holds the whole old or the
// whole new palette, vegu.bak is absent, unchanged or the whole old palette, a recording holds
// whole lines of every key written before the kill, and nothing else is left. strace stops the
// runner at a call, kills it there (the call is not made) or delays it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crash/crash_support.h"

namespace {

namespace fs = std::filesystem;
using namespace crash;

// ---- The layouts

// Where a case runs: the runner's directory, another on the same file system, and one on
// another file system where the layout needs it.
struct Dirs {
    std::string run, elsewhere, other_fs;
};

struct Layout {
    const char *name;
    std::function<void(const Dirs &)> make;
    std::vector<std::string> words = {};
    const char *keys = "Right Enter Alt-X y";
    bool rename_path = true;  // vegu.col is whole at once, before any next start
    bool other_fs = false;    // needs a second file system
    bool other_user = false;  // run by a user who may not give a new file the old one's owner
};

// Old contents that a new palette is shorter than: the old palette and comment lines after it.
std::string longer_old() { return old_palette() + std::string(60, ';') + "\r\n" + std::string(3000, ';') + "\r\n"; }

const Layout layouts[] = {
    {"plain", [](const Dirs &d) { write_file(d.run + "/vegu.col", old_palette()); }},
    {"shorter", [](const Dirs &d) { write_file(d.run + "/vegu.col", longer_old()); }},
    {"with_a_backup",
     [](const Dirs &d) {
         write_file(d.run + "/vegu.col", old_palette());
         write_file(d.run + "/vegu.bak", "the oldest palette\r\n");
     }},
    {"new", [](const Dirs &) {}},
    {"symlink",
     [](const Dirs &d) {
         write_file(d.elsewhere + "/real.col", old_palette());
         fs::create_symlink("../elsewhere/real.col", d.run + "/vegu.col");
     }},
    {"symlink_to_another_file_system",
     [](const Dirs &d) {
         write_file(d.other_fs + "/real.col", old_palette());
         fs::create_symlink(d.other_fs + "/real.col", d.run + "/vegu.col");
     },
     {},
     "Right Enter Alt-X y",
     true,
     true},
    {"hard_link",
     [](const Dirs &d) {
         write_file(d.run + "/vegu.col", old_palette());
         fs::create_hard_link(d.run + "/vegu.col", d.elsewhere + "/other.col");
     },
     {},
     "Right Enter Alt-X y",
     false},
    {"hard_link_shorter_with_a_backup",
     [](const Dirs &d) {
         write_file(d.run + "/vegu.col", longer_old());
         fs::create_hard_link(d.run + "/vegu.col", d.run + "/other.col");
         write_file(d.run + "/vegu.bak", "the oldest palette\r\n");
     },
     {},
     "Right Enter Alt-X y",
     false},
    {"another_owner",
     [](const Dirs &d) {
         write_file(d.run + "/vegu.col", old_palette());
         chmod((d.run + "/vegu.col").c_str(), 0666);
         chmod(d.run.c_str(), 0777);
     },
     {},
     "Right Enter Alt-X y",
     false,
     false,
     true},
    {"recording",
     [](const Dirs &d) { write_file(d.run + "/vegu.col", old_palette()); },
     {"mode=make"},
     "Right Enter Alt-C h i Enter Down Enter Alt-X y"},
    {"recording_over_a_file_with_another_name",
     [](const Dirs &d) {
         write_file(d.elsewhere + "/keep.ins", "4800\t500\t;\r\n");
         fs::create_hard_link(d.elsewhere + "/keep.ins", d.run + "/insdemo.ins");
     },
     {"mode=make"},
     "Right Enter Alt-X n"},
};

// The second file system: /dev/shm where it is one of its own.
std::string second_file_system(const std::string &first) {
    struct stat a, b;
    if (stat(first.c_str(), &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) return {};
    return "/dev/shm";
}

// One case: its directories made anew and laid out.
struct Case {
    explicit Case(const Layout &l) : layout(l) {
        dirs.run = root.path + "/run";
        dirs.elsewhere = root.path + "/elsewhere";
        fs::create_directory(dirs.run);
        fs::create_directory(dirs.elsewhere);
        if (l.other_user) chmod(root.path.c_str(), 0755);
        if (l.other_fs) {
            shm = std::make_unique<Scratch>(second_file_system(root.path));
            dirs.other_fs = shm->path;
        }
        l.make(dirs);
    }
    std::vector<std::string> all_dirs() const {
        std::vector<std::string> v{dirs.run, dirs.elsewhere};
        if (!dirs.other_fs.empty()) v.push_back(dirs.other_fs);
        return v;
    }
    // The runner's command line, as the layout's user; `before` goes in front (strace).
    std::vector<std::string> command(const std::vector<std::string> &before, const char *keys, bool whole_run = true) const {
        std::vector<std::string> argv = before;
        if (layout.other_user) {
            for (const char *a : {"setpriv", "--reuid=12346", "--regid=12346", "--clear-groups"}) argv.push_back(a);
        }
        for (const std::string &a : {Render, std::string("--dir"), dirs.run}) argv.push_back(a);
        if (whole_run) {
            argv.push_back("--date");
            argv.push_back(NewDate);
        }
        if (keys) {
            argv.push_back("--type");
            argv.push_back(keys);
        }
        argv.push_back("--");
        if (whole_run) argv.insert(argv.end(), layout.words.begin(), layout.words.end());
        return argv;
    }
    const Layout &layout;
    Scratch root;
    std::unique_ptr<Scratch> shm;
    Dirs dirs;
};

// ---- The calls that change files, from strace's log

const std::set<std::string> PathCalls = {"open",      "openat", "openat2",  "creat",     "rename",   "renameat",
                                         "renameat2", "link",   "linkat",   "unlink",    "unlinkat", "mkdir",
                                         "mkdirat",   "rmdir",  "symlink",  "symlinkat", "chmod",    "fchmodat",
                                         "chown",     "lchown", "fchownat", "truncate"};
const std::set<std::string> FdCalls = {"write",     "pwrite64", "writev",    "pwritev", "pwritev2", "ftruncate",
                                       "fallocate", "fsync",    "fdatasync", "fchmod",  "fchown"};

struct Call {
    std::string name;
    int nth;           // among all calls of that name the process made, from 1
    bool line_write;   // a line written into the recording
    std::string text;  // the line of the log
};

bool within(const std::string &path, const std::vector<std::string> &dirs) {
    for (const std::string &d : dirs)
        if (path.compare(0, d.size(), d) == 0) return true;
    return false;
}

std::vector<Call> file_changing_calls(const std::string &log, const std::vector<std::string> &dirs) {
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t paren = line.find('(');
        if (paren == std::string::npos || line[0] == '-' || line[0] == '+') continue;
        const std::string name = line.substr(0, paren);
        const int nth = ++seen[name];
        const bool path_call = PathCalls.count(name) > 0;
        if (!path_call && !FdCalls.count(name)) continue;
        const std::string args = line.substr(
            paren + 1, line.rfind(") = ") == std::string::npos ? std::string::npos : line.rfind(") = ") - paren - 1);
        // An open only for reading changes nothing.
        if ((name == "open" || name == "openat") && args.find("O_WRONLY") == std::string::npos &&
            args.find("O_RDWR") == std::string::npos && args.find("O_CREAT") == std::string::npos &&
            args.find("O_TRUNC") == std::string::npos)
            continue;
        bool ours = false;
        bool recording = false;
        // The descriptors' paths, as -y shows them; the working directory's does not count.
        for (std::size_t at = 0; (at = args.find('<', at)) != std::string::npos; ++at) {
            const std::size_t end = args.find('>', at);
            if (end == std::string::npos) break;
            const std::string path = args.substr(at + 1, end - at - 1);
            const bool cwd = at >= 8 && args.compare(at - 8, 8, "AT_FDCWD") == 0;
            if (!cwd && within(path, dirs)) ours = true;
            if (!cwd && path.size() > 12 && path.compare(path.size() - 12, 12, "/insdemo.ins") == 0) recording = true;
        }
        // The names a path call takes: relative ones are in the runner's directory.
        if (path_call) {
            for (std::size_t at = 0; (at = args.find('"', at)) != std::string::npos;) {
                const std::size_t end = args.find('"', at + 1);
                if (end == std::string::npos) break;
                const std::string path = args.substr(at + 1, end - at - 1);
                if (!path.empty() && (path[0] != '/' || within(path, dirs))) ours = true;
                at = end + 1;
            }
        }
        if (!ours) continue;
        calls.push_back({name, nth, recording && (name == "write" || name == "pwrite64"), line});
    }
    return calls;
}

// ---- What must hold after a kill and one more start

struct Expected {
    Tree before;                     // the layout as made
    std::set<std::string> colour;    // every name of the colour file
    std::string bak;                 // the path of vegu.bak
    std::string recording;           // the path of insdemo.ins
    std::string new_palette;         // what a whole run saves
    std::vector<std::string> lines;  // what a whole run records
};

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size() - 1;
        out.push_back(text.substr(at, end - at + 1));
    }
    return out;
}

// The faults of the tree, one a line; empty when it holds. A file the start's message names as
// kept may be there besides, and must be.
std::string faults_of(const Tree &after, const Expected &e, std::size_t lines_written, const std::string &said = "",
                      const std::string &dir = "") {
    std::string faults;
    const std::set<std::string> kept = kept_names(said, dir);
    for (const std::string &path : kept)
        if (!after.count(path)) faults += "  " + path + ": said to be kept, but not there\n";
    const std::string &old = e.before.count(*e.colour.begin()) ? e.before.at(*e.colour.begin()) : old_palette();
    auto fault = [&](const std::string &path, const std::string &why) { faults += "  " + path + ": " + why + "\n"; };
    for (const auto &[path, bytes] : after) {
        if (kept.count(path) && !e.before.count(path)) continue;
        if (e.colour.count(path)) {
            if (bytes != old && bytes != e.new_palette) fault(path, "neither the whole old nor the whole new palette");
        } else if (path == e.bak) {
            const bool unchanged = e.before.count(path) && e.before.at(path) == bytes;
            if (!unchanged && bytes != old) fault(path, "neither as it was nor the whole old palette");
        } else if (path == e.recording && !e.lines.empty()) {
            const std::vector<std::string> got = lines_of(bytes);
            const bool unchanged = e.before.count(path) && e.before.at(path) == bytes;
            bool prefix = got.size() <= e.lines.size();
            for (std::size_t i = 0; prefix && i < got.size(); ++i) prefix = got[i] == e.lines[i];
            if (!(unchanged && lines_written == 0) && (!prefix || got.size() != lines_written))
                fault(path, "not the " + std::to_string(lines_written) + " whole lines written before the kill");
        } else if (!e.before.count(path) || e.before.at(path) != bytes) {
            fault(path, e.before.count(path) ? "changed" : "left behind");
        }
    }
    for (const auto &[path, bytes] : e.before) {
        if (after.count(path) || (path == e.recording && lines_written == 0)) continue;
        fault(path, "gone");
    }
    return faults;
}

void PrintTo(const Layout &l, std::ostream *os) { *os << l.name; }

class KillAnywhere : public ::testing::TestWithParam<Layout> {};

TEST_P(KillAnywhere, EveryFileChangingCallOfASave) {
    if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
    const Layout &l = GetParam();
    if (l.other_fs && second_file_system(fs::temp_directory_path().string()).empty())
        GTEST_SKIP() << "no second file system at hand (/dev/shm is on the same one as " << fs::temp_directory_path() << ")";
    if (l.other_user && geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root to make";

    // A whole run, then the calls of a traced one.
    Expected e;
    {
        Case c(l);
        ASSERT_EQ(run(c.command({}, l.keys)), 0) << "the whole run";
        const std::string target = fs::is_symlink(c.dirs.run + "/vegu.col")
                                       ? fs::canonical(c.dirs.run + "/vegu.col").string()
                                       : c.dirs.run + "/vegu.col";
        e.new_palette = read_file(target);
        e.lines = lines_of(read_file(c.dirs.run + "/insdemo.ins"));
    }
    std::vector<Call> calls;
    {
        Case c(l);
        const std::string log = c.root.path + "/strace.log";
        ASSERT_EQ(run(c.command({"strace", "-qq", "-y", "-o", log, "-e", "trace=%file,%desc", "--"}, l.keys)), 0);
        calls = file_changing_calls(read_file(log), c.all_dirs());
    }
    ASSERT_GE(calls.size(), 3u) << "the traced run changed files";

    std::size_t lines_written = 0;
    for (const Call &call : calls) {
        Case c(l);
        const std::string target = fs::is_symlink(c.dirs.run + "/vegu.col")
                                       ? fs::canonical(c.dirs.run + "/vegu.col").string()
                                       : c.dirs.run + "/vegu.col";
        e.before = tree_of(c.all_dirs());
        // The colour file and its other names: the files that hold its bytes.
        e.colour = {target};
        const auto old = e.before.find(target);
        for (const auto &[path, bytes] : e.before)
            if (old != e.before.end() && bytes == old->second) e.colour.insert(path);
        e.bak = c.dirs.run + "/vegu.bak";
        e.recording = c.dirs.run + "/insdemo.ins";
        const std::string what = std::string(l.name) + ", killed at " + call.text.substr(0, 160);

        const std::string inject = call.name + ":signal=KILL:when=" + std::to_string(call.nth);
        const int killed = run(c.command(
            {"strace", "-qq", "-o", "/dev/null", "-e", "trace=" + call.name, "-e", "inject=" + inject, "--"}, l.keys));
        ASSERT_EQ(killed, 128 + SIGKILL) << what << ": the kill did not come (the run took another way)";
        if (l.rename_path) {
            const Tree now = tree_of(c.all_dirs());
            const std::string bytes = now.count(target) ? now.at(target) : std::string();
            const bool whole =
                !now.count(target) ? !e.before.count(target) : bytes == e.new_palette || bytes == e.before.at(target);
            EXPECT_TRUE(whole) << what << ": vegu.col is not whole before the next start";
        }
        // One more start, which puts right what the kill left: the program alone, no recording.
        // What it says is true: the files it says it kept are there, and a vegu.col it says it
        // put back holds the old palette.
        const std::string said_at = c.root.path + "/said.txt";
        ASSERT_EQ(run(c.command({}, nullptr, false), "/dev/null", said_at), 0) << what;
        const std::string said = read_file(said_at);
        const Tree after = tree_of(c.all_dirs());
        const std::string faults = faults_of(after, e, lines_written, said, c.dirs.run);
        EXPECT_TRUE(faults.empty()) << what << "\n" << faults << "  the start said: " << said;
        if (said.find("put back from") != std::string::npos) {
            EXPECT_TRUE(after.count(target) && after.at(target) == e.before.at(target))
                << what << ": said vegu.col was put back, but it does not hold the old palette\n  " << said;
        }
        EXPECT_EQ(said.find("cannot be trusted"), std::string::npos) << what << ": " << said;
        if (call.line_write) ++lines_written;
    }
    if (!e.lines.empty()) {
        EXPECT_GT(lines_written, 0u) << "the recording's lines were among the calls killed";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, KillAnywhere, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout> &p) { return std::string(p.param.name); });

// Before the first byte of vegu.col is written over, its copies are whole on disk under their
// own names: vegu.bak and the journal each synced, given its name, and the name synced.
TEST(WriteInPlace, TheCopiesAreSyncedBeforeTheFirstWriteInPlace) {
    if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
    Case c(layouts[6]);
    ASSERT_STREQ(c.layout.name, "hard_link");
    const std::string log = c.root.path + "/strace.log";
    ASSERT_EQ(run(c.command({"strace", "-qq", "-y", "-o", log, "-e", "trace=%file,%desc", "--"}, c.layout.keys)), 0);
    const std::vector<Call> calls = file_changing_calls(read_file(log), c.all_dirs());
    const std::string run_dir = c.dirs.run;
    auto first = [&](const std::string &name, const std::string &text, std::size_t from = 0) {
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].name == name && calls[i].text.find(text) != std::string::npos) return i;
        return calls.size();
    };
    std::string all;
    for (const Call &call : calls) all += "  " + call.text.substr(0, 120) + "\n";
    const std::size_t written = first("pwrite64", "<" + run_dir + "/vegu.col>");
    ASSERT_LT(written, calls.size()) << "vegu.col is written in place:\n" << all;
    for (const char *copy : {"vegu.bak", "vegu.col-journal"}) {
        const std::string temp = std::string(".").append(copy) + ".tmp";
        const std::size_t synced = first("fsync", "/" + temp + ">");
        const std::size_t named = first("link", std::string("\"").append(copy) + "\")", synced);
        const std::size_t dir_synced = first("fsync", "<" + run_dir + ">)", named);
        EXPECT_LT(synced, named) << copy << ": synced before it takes its name\n" << all;
        EXPECT_LT(named, written) << copy << "\n" << all;
        EXPECT_LT(dir_synced, written) << copy << ": its name synced before the write in place\n" << all;
    }
}

// ---- Two runs saving at once

struct RaceCase {
    const char *name;
    bool in_place;  // vegu.col has another name, and so is written over in place
    unsigned seed;
};
void PrintTo(const RaceCase &c, std::ostream *os) { *os << c.name; }

// Delays of a few milliseconds on a few calls of each run, at random, so that the two runs'
// loads and saves fall in every order and into each other.
std::vector<std::string> delayed_at_random(std::mt19937 &rng) {
    struct Site {
        const char *call;
        int most;  // calls of that name up to the end of a save, about
    };
    static const Site sites[] = {{"openat", 40}, {"pwrite64", 4}, {"fsync", 6},     {"rename", 2},
                                 {"link", 3},    {"linkat", 2},   {"unlink", 8},    {"flock", 6},
                                 {"read", 20},   {"fstat", 20},   {"fallocate", 1}, {"ftruncate", 1}};
    std::vector<std::string> argv{"strace", "-qq", "-o", "/dev/null"};
    std::vector<int> picked;
    std::string traced;
    for (int k = 0; k < 3; ++k) {
        const int i = int(rng() % std::size(sites));
        if (std::find(picked.begin(), picked.end(), i) != picked.end()) continue;
        picked.push_back(i);
        const Site &site = sites[i];
        traced.append(traced.empty() ? "" : ",").append(site.call);
        argv.push_back("-e");
        argv.push_back(std::string("inject=") + site.call + ":delay_enter=" + std::to_string(200 + rng() % 6000) +
                       "us:when=" + std::to_string(1 + rng() % unsigned(site.most)));
    }
    // A call is delayed only where it is traced.
    argv.push_back("-e");
    argv.push_back("trace=" + traced);
    argv.push_back("--");
    return argv;
}

class Race : public ::testing::TestWithParam<RaceCase> {};

TEST_P(Race, BothPalettesSurviveAndNoFileIsTorn) {
    if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
    const RaceCase &rc = GetParam();
    // Run A changes entry 0, run B entry 1: a palette tells which base each run read.
    const char *keys_a = "Right Enter Alt-X y", *keys_b = "PgDn Down Enter Alt-X y";
    auto saved_over = [](const std::string &base, const char *keys) {
        Scratch s;
        write_file(s.path + "/vegu.col", base);
        run({Render, "--dir", s.path, "--date", NewDate, "--type", keys});
        return read_file(s.path + "/vegu.col");
    };
    const std::string p0 = old_palette(), pa = saved_over(p0, keys_a), pb = saved_over(p0, keys_b);
    const std::string pab = saved_over(pa, keys_b), pba = saved_over(pb, keys_a);
    const std::map<std::string, std::string> known = {
        {p0, "the first palette"}, {pa, "A's"}, {pb, "B's"}, {pab, "A's and B's"}, {pba, "A's and B's"}};

    std::mt19937 rng(rc.seed);
    int raced = 0;
    const int pairs = 75;
    for (int pair = 0; pair < pairs; ++pair) {
        Scratch s;
        const std::string col = s.path + "/vegu.col";
        write_file(col, p0);
        if (rc.in_place) fs::create_hard_link(col, s.path + "/other.col");
        auto command = [&](const char *keys) {
            std::vector<std::string> argv = delayed_at_random(rng);
            for (const std::string &a : {Render, std::string("--dir"), s.path, std::string("--date"), NewDate,
                                         std::string("--type"), std::string(keys)})
                argv.push_back(a);
            return argv;
        };
        const std::vector<std::string> a = command(keys_a), b = command(keys_b);
        Scratch said;
        const pid_t first = start(a, "/dev/null", said.path + "/a"), second = start(b, "/dev/null", said.path + "/b");
        const int code_a = finish(first), code_b = finish(second);
        const std::string what = std::string(rc.name) + ", pair " + std::to_string(pair);
        EXPECT_EQ(code_a, 0) << what << ": run A did not save";
        EXPECT_EQ(code_b, 0) << what << ": run B did not save";
        // What each run said is true: it saved, and what it says it kept is there.
        for (const char *run_name : {"a", "b"}) {
            const std::string line = read_file(said.path + "/" + run_name);
            EXPECT_NE(line.find("palette saved to vegu.col"), std::string::npos)
                << what << ", run " << run_name << ": " << line;
            for (const std::string &kept : kept_names(line, s.path))
                EXPECT_TRUE(fs::exists(kept)) << what << ", run " << run_name << " said " << kept << " is kept: " << line;
        }

        // Every file whole; A's change and B's change each in one of them.
        bool has_a = false, has_b = false, numbered = false;
        std::string files;
        for (const fs::directory_entry &e : fs::directory_iterator(s.path)) {
            const std::string name = e.path().filename().string();
            const std::string bytes = read_file(e.path().string());
            const auto palette = known.find(bytes);
            files += " " + name + "=" + (palette == known.end() ? "torn" : palette->second);
            const bool numbered_name = name.rfind("vegu.col.~", 0) == 0;
            EXPECT_TRUE(name == "vegu.col" || name == "vegu.bak" || name == "other.col" || numbered_name)
                << what << ": " << name << " left behind";
            numbered = numbered || numbered_name;
            if (palette == known.end()) continue;
            has_a = has_a || bytes == pa || bytes == pab || bytes == pba;
            has_b = has_b || bytes == pb || bytes == pab || bytes == pba;
        }
        EXPECT_EQ(files.find("torn"), std::string::npos) << what << ":" << files;
        EXPECT_TRUE(has_a && has_b) << what << ": a palette was lost:" << files;
        if (rc.in_place) {
            EXPECT_EQ(read_file(s.path + "/other.col"), read_file(col)) << what << ": the other name differs";
        }
        raced += numbered;
        if (HasFailure()) break;
    }
    // Both runs read the first palette in this many pairs: their saves raced.
    RecordProperty("raced_pairs", raced);
    if (raced == 0) GTEST_SKIP() << "in no pair did both runs read the first palette: nothing raced";
}

const RaceCase races[] = {{"rename_1", false, 1}, {"rename_2", false, 2}, {"in_place_1", true, 3}, {"in_place_2", true, 4}};
INSTANTIATE_TEST_SUITE_P(Pairs, Race, ::testing::ValuesIn(races),
                         [](const ::testing::TestParamInfo<RaceCase> &p) { return std::string(p.param.name); });

}  // namespace
