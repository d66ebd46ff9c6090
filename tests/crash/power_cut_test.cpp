// Power cuts: the file-system calls of a save, or of a start putting back a save killed
// midway, recorded with strace, and from them every state a power cut may leave on disk, built
// in a directory; the program is started on each, and then vegu.col holds the whole old or the
// whole new palette, anything else is kept where the start's message says, and nothing else is
// lost.
//
// What a cut may leave, after the calls up to some point, under two rules:
//   ext4   (data=ordered) changes of names and sizes reach the disk in the order made, and all
//          of them made before an fsync of any file do; a write not yet followed by an fsync of
//          its file may be lost or cut, even one that makes the file longer, for delayed
//          allocation writes its blocks only later.
//   no order  a write not yet followed by an fsync of its file may be lost, cut, or reach the
//          disk while an earlier one does not; a change of names not yet followed by an fsync
//          of its directory may be undone, each on its own.
// Where the states of one point are more than kMostPerPoint, that many are drawn from them with
// a fixed seed, the first and the last among them; the counts are printed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crash/crash_support.h"

namespace {

namespace fs = std::filesystem;
using namespace crash;

// ---- The calls of a save, as operations on files and names

struct Op {
    enum Kind { Create, Write, Resize, Grow, SyncFile, SyncDir, Link, Rename, Unlink } kind = Create;
    int ino = -1;               // the file it changes
    std::string path, from;     // the name made or removed; a rename's old name
    std::string dir;            // a change of names: its directory; SyncDir: the directory synced
    std::size_t at = 0, n = 0;  // Write: where; Resize, Grow: the length
    std::string bytes;          // Write: the bytes
    std::string text;           // the line of the log
    bool names() const { return kind == Create || kind == Link || kind == Rename || kind == Unlink; }
    bool data() const { return kind == Write || kind == Resize || kind == Grow; }
};

// A state of the files: each name with its file, each file with its bytes.
struct Files {
    std::map<std::string, int> names;
    std::map<int, std::string> bytes;
};

// strace -xx writes every byte of a string as \xHH.
std::string unhex(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The arguments of a line, split at the commas outside quotes and brackets, decoded: a
// descriptor "3<path>" gives its path, a string its bytes.
std::vector<std::string> arguments(const std::string &line, std::string &result) {
    std::vector<std::string> args;
    const std::size_t open = line.find('('), close = line.rfind(") = ");
    if (open == std::string::npos || close == std::string::npos) return args;
    result = line.substr(close + 4);
    std::string cur;
    bool quoted = false;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = line[i];
        if (c == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
        if (!quoted && (c == '<' || c == '[' || c == '{')) ++depth;
        if (!quoted && (c == '>' || c == ']' || c == '}')) --depth;
        if (!quoted && depth == 0 && c == ',') {
            args.push_back(cur);
            cur.clear();
            continue;
        }
        if (!(cur.empty() && c == ' ')) cur += c;
    }
    args.push_back(cur);
    for (std::string &a : args) {
        const std::size_t lt = a.find('<');
        if (!a.empty() && a[0] == '"') a = unhex(a.substr(1, a.size() - 2));
        else if (lt != std::string::npos && a.back() == '>') a = unhex(a.substr(lt + 1, a.size() - lt - 2));
    }
    return args;
}

struct Recorded {
    Files start;  // the files before the save, named by path
    std::vector<Op> ops;
};

// The files under `dirs` as they are, each numbered by its inode from 0.
Files scan(const std::vector<std::string> &dirs) {
    Files f;
    std::map<ino_t, int> inos;
    for (const std::string &d : dirs) {
        for (const fs::directory_entry &e : fs::directory_iterator(d)) {
            struct stat st;
            lstat(e.path().c_str(), &st);
            const int ino = inos.emplace(st.st_ino, int(inos.size())).first->second;
            f.names[e.path().string()] = ino;
            f.bytes[ino] = read_file(e.path().string());
        }
    }
    return f;
}

// The operations of the log on the files under `dirs`, which held `start` before it, the names
// relative to `cwd` made whole.
Recorded operations(const std::string &log, const Files &start, const std::string &cwd,
                    const std::vector<std::string> &dirs) {
    Recorded r;
    r.start = start;
    Files now = start;
    int next_ino = int(start.bytes.size());
    auto ours = [&](const std::string &p) {
        return std::any_of(dirs.begin(), dirs.end(),
                           [&](const std::string &d) { return p.rfind(d + "/", 0) == 0 || p == d; });
    };
    auto whole = [&](const std::string &p) { return p.empty() || p[0] == '/' ? p : cwd + "/" + p; };
    auto is_dir = [&](const std::string &p) { return std::find(dirs.begin(), dirs.end(), p) != dirs.end(); };
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::string name = line.substr(0, line.find('('));
        std::string result;
        const std::vector<std::string> a = arguments(line, result);
        if (a.empty() || result.rfind("-1", 0) == 0) continue;
        Op op;
        op.text = unhex(line).substr(0, 200);
        if (name == "openat" && a.size() >= 3) {
            const std::string p = whole(a[1]);
            if (!ours(p) || is_dir(p)) continue;
            if (a[2].find("O_CREAT") != std::string::npos && !now.names.count(p)) {
                op.kind = Op::Create;
                op.ino = next_ino++;
                op.path = p;
                op.dir = fs::path(p).parent_path().string();
                now.names[p] = op.ino;
                now.bytes[op.ino] = "";
                r.ops.push_back(op);
            }
            if (a[2].find("O_TRUNC") != std::string::npos) {
                op = Op{};
                op.kind = Op::Resize;
                op.ino = now.names.at(p);
                op.text = unhex(line).substr(0, 200);
                now.bytes[op.ino].clear();
                r.ops.push_back(op);
            }
            continue;
        }
        const std::string fd_path = a[0];
        if (name == "pwrite64" || name == "ftruncate" || name == "fallocate" || name == "fsync" || name == "fdatasync") {
            if (!ours(fd_path)) continue;
            if ((name == "fsync" || name == "fdatasync") && is_dir(fd_path)) {
                op.kind = Op::SyncDir;
                op.dir = fd_path;
                r.ops.push_back(op);
                continue;
            }
            if (!now.names.count(fd_path)) continue;
            op.ino = now.names.at(fd_path);
            std::string &b = now.bytes[op.ino];
            if (name == "pwrite64") {
                op.kind = Op::Write;
                op.bytes = a[1].substr(0, std::stoul(result));
                op.at = std::stoul(a[3]);
                if (b.size() < op.at + op.bytes.size()) b.resize(op.at + op.bytes.size(), '\0');
                b.replace(op.at, op.bytes.size(), op.bytes);
            } else if (name == "ftruncate") {
                op.kind = Op::Resize;
                op.n = std::stoul(a[1]);
                b.resize(op.n, '\0');
            } else if (name == "fallocate") {
                op.kind = Op::Grow;
                op.n = std::stoul(a[2]) + std::stoul(a[3]);
                if (b.size() < op.n) b.resize(op.n, '\0');
            } else {
                op.kind = Op::SyncFile;
            }
            r.ops.push_back(op);
            continue;
        }
        // The "at" forms name each file by a directory and a name within it.
        const bool at_form = name == "linkat" || name == "renameat" || name == "renameat2" || name == "unlinkat";
        std::vector<std::string> names;
        if (at_form) {
            for (std::size_t k = 0; k + 1 < a.size(); k += 2)
                names.push_back(a[k + 1][0] == '/' ? a[k + 1] : a[k] + "/" + a[k + 1]);
        } else {
            for (const std::string &arg : a) names.push_back(whole(arg));
        }
        const std::string bare = at_form ? name.substr(0, name.find("at")) : name;
        if (bare == "link" || bare == "rename" || bare == "unlink") {
            const std::string p = names[bare == "unlink" ? 0 : 1];
            if (!ours(p)) continue;
            op.path = p;
            op.dir = fs::path(p).parent_path().string();
            if (bare == "unlink") {
                op.kind = Op::Unlink;
                op.ino = now.names.at(p);
                now.names.erase(p);
            } else {
                op.from = names[0];
                op.kind = bare == "link" ? Op::Link : Op::Rename;
                op.ino = now.names.at(op.from);
                if (op.kind == Op::Rename) now.names.erase(op.from);
                now.names[p] = op.ino;
            }
            r.ops.push_back(op);
        }
    }
    return r;
}

// The files after the operations of `kept` (by index, a cut write with the bytes it keeps).
Files replay(const Recorded &r, const std::map<std::size_t, std::size_t> &kept) {
    Files f = r.start;
    for (const auto &[i, part] : kept) {
        const Op &op = r.ops[i];
        std::string &b = f.bytes[op.ino];
        switch (op.kind) {
        case Op::Create: f.names[op.path] = op.ino; break;
        case Op::Write:
            if (b.size() < op.at + part) b.resize(op.at + part, '\0');
            b.replace(op.at, part, op.bytes.substr(0, part));
            break;
        case Op::Resize: b.resize(op.n, '\0'); break;
        case Op::Grow:
            if (b.size() < op.n) b.resize(op.n, '\0');
            break;
        case Op::Link: f.names[op.path] = op.ino; break;
        case Op::Rename:
            if (f.names.count(op.from) && f.names.at(op.from) == op.ino) f.names.erase(op.from);
            f.names[op.path] = op.ino;
            break;
        case Op::Unlink:
            if (f.names.count(op.path) && f.names.at(op.path) == op.ino) f.names.erase(op.path);
            break;
        default: break;
        }
    }
    return f;
}

// ---- The states a cut may leave

enum class Rules { Ext4, NoOrder };
constexpr std::size_t kMostPerPoint = 48;

// Whether op i is on disk once the calls before `end` are made: a sync of its file, or of its
// directory, came after it; under ext4's rules, for a change of names or sizes, any sync.
bool lasting(const Recorded &r, std::size_t i, std::size_t end, Rules rules) {
    const Op &op = r.ops[i];
    for (std::size_t j = i + 1; j < end; ++j) {
        const Op &s = r.ops[j];
        if (s.kind == Op::SyncFile && op.data() && s.ino == op.ino) return true;
        if (s.kind == Op::SyncDir && op.names() && s.dir == op.dir) return true;
        if (rules == Rules::Ext4 && !(op.kind == Op::Write) && (s.kind == Op::SyncFile || s.kind == Op::SyncDir))
            return true;
    }
    return false;
}

// The choices for one operation that may or may not be on disk: how much of it is (0 none,
// a part, all of it).
std::vector<std::size_t> parts_of(const Op &op) {
    if (op.kind != Op::Write) return {0, 1};
    const std::size_t n = op.bytes.size();
    std::vector<std::size_t> parts{0, n};
    if (n > 1) parts.insert(parts.begin() + 1, n / 2);
    return parts;
}

// Every state a cut after the first `end` calls may leave, drawn where they are too many.
std::vector<std::map<std::size_t, std::size_t>> states_at(const Recorded &r, std::size_t end, Rules rules,
                                                          std::mt19937 &rng) {
    std::map<std::size_t, std::size_t> sure;
    std::vector<std::size_t> open;  // the operations that may be on disk or not
    for (std::size_t i = 0; i < end; ++i) {
        const Op &op = r.ops[i];
        if (op.kind == Op::SyncFile || op.kind == Op::SyncDir) continue;
        const std::size_t all = op.kind == Op::Write ? op.bytes.size() : 1;
        if (lasting(r, i, end, rules)) sure[i] = all;
        else open.push_back(i);
    }
    // The choices, as a number in mixed radix; under ext4's rules the changes of names and sizes
    // are one choice: how many of them, in order.
    std::vector<std::size_t> meta, free_ops;
    for (const std::size_t i : open) {
        if (rules == Rules::Ext4 && r.ops[i].kind != Op::Write) meta.push_back(i);
        else free_ops.push_back(i);
    }
    std::vector<std::size_t> radix;
    if (rules == Rules::Ext4) radix.push_back(meta.size() + 1);
    for (const std::size_t i : free_ops) radix.push_back(parts_of(r.ops[i]).size());
    double total = 1;
    for (const std::size_t k : radix) total *= double(k);
    auto state = [&](std::vector<std::size_t> digit) {
        std::map<std::size_t, std::size_t> kept = sure;
        std::size_t d = 0;
        if (rules == Rules::Ext4) {
            const std::size_t m = digit[d++];
            for (std::size_t k = 0; k < m; ++k) kept[meta[k]] = 1;
        }
        for (const std::size_t i : free_ops) {
            const std::size_t part = parts_of(r.ops[i])[digit[d++]];
            if (part > 0) kept[i] = part;
        }
        return kept;
    };
    std::vector<std::map<std::size_t, std::size_t>> out;
    if (total <= double(kMostPerPoint)) {
        std::vector<std::size_t> digit(radix.size(), 0);
        for (;;) {
            out.push_back(state(digit));
            std::size_t k = 0;
            while (k < digit.size() && ++digit[k] == radix[k]) digit[k++] = 0;
            if (k == digit.size()) break;
        }
        return out;
    }
    // Too many: none of the open ones, all of them, and a draw.
    std::vector<std::size_t> digit(radix.size(), 0);
    out.push_back(state(digit));
    for (std::size_t k = 0; k < radix.size(); ++k) digit[k] = radix[k] - 1;
    out.push_back(state(digit));
    while (out.size() < kMostPerPoint) {
        for (std::size_t k = 0; k < radix.size(); ++k) digit[k] = rng() % radix[k];
        out.push_back(state(digit));
    }
    return out;
}

// ---- The layouts and the check

struct PowerLayout {
    const char *name;
    bool in_place;         // vegu.col has another name (elsewhere/other.col) and is written over in place
    bool bak;              // a vegu.bak exists already, so none is made
    bool restore = false;  // the calls are those of a start that puts back a save killed midway
};
void PrintTo(const PowerLayout &l, std::ostream *os) { *os << l.name; }

const PowerLayout power_layouts[] = {
    {"rename_making_a_backup", false, false},
    {"rename_beside_a_backup", false, true},
    {"in_place_making_a_backup", true, false},
    {"in_place_beside_a_backup", true, true},
    {"start_putting_back_a_save_killed_midway", true, false, true},
};

class PowerCut : public ::testing::TestWithParam<PowerLayout> {};

TEST_P(PowerCut, EveryStateACutMayLeaveStartsWithAWholePalette) {
    if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
    const PowerLayout &l = GetParam();
    Scratch root;
    const std::string run_dir = root.path + "/run", elsewhere = root.path + "/elsewhere";
    fs::create_directory(run_dir);
    fs::create_directory(elsewhere);
    const std::string col = run_dir + "/vegu.col", bak = run_dir + "/vegu.bak";
    // A start that puts vegu.col back: a save in place of a shorter palette killed before the
    // cut to its length, which leaves neither palette in vegu.col and the journal beside it.
    const std::string old = l.restore ? old_palette() + std::string(3000, ';') + "\r\n" : old_palette();
    write_file(col, old);
    if (l.in_place) fs::create_hard_link(col, elsewhere + "/other.col");
    if (l.bak) write_file(bak, "the oldest palette\r\n");
    const std::vector<std::string> dirs{run_dir, elsewhere};
    const std::vector<std::string> save = {Render, "--dir", run_dir, "--date", NewDate, "--type", "Right Enter Alt-X y"};
    std::string torn;
    if (l.restore) {
        std::vector<std::string> killed = {
            "strace", "-qq", "-o", "/dev/null", "-e", "trace=ftruncate", "-e", "inject=ftruncate:signal=KILL:when=1", "--"};
        killed.insert(killed.end(), save.begin(), save.end());
        ASSERT_EQ(run(killed), 128 + SIGKILL);
        torn = read_file(col);
        ASSERT_NE(torn, old);
        ASSERT_TRUE(fs::exists(col + "-journal"));
    }

    // The save, or the start, traced: every byte of what it writes.
    const Files start = scan(dirs);
    const std::string log = root.path + "/strace.log";
    std::vector<std::string> traced = {"strace",
                                       "-qq",
                                       "-y",
                                       "-xx",
                                       "-s",
                                       "1000000",
                                       "-o",
                                       log,
                                       "-e",
                                       "trace=openat,pwrite64,ftruncate,fallocate,fsync,fdatasync,link,linkat,rename,"
                                       "renameat,renameat2,unlink,unlinkat",
                                       "--"};
    if (l.restore) traced.insert(traced.end(), {Render, "--dir", run_dir});
    else traced.insert(traced.end(), save.begin(), save.end());
    ASSERT_EQ(run(traced), 0);
    const Recorded rec = operations(read_file(log), start, run_dir, dirs);
    // After a whole start that puts it back, vegu.col holds the old palette alone.
    const std::string new_palette = l.restore ? old : read_file(col);
    ASSERT_EQ(read_file(col), l.restore ? old : new_palette);
    ASSERT_GE(rec.ops.size(), 5u) << "the save's calls were recorded";
    // The file written over in place stays the same file, for its journal names it: it is kept
    // under a name of its own outside the directories and given back its names in each state.
    struct stat target;
    ASSERT_EQ(stat(col.c_str(), &target), 0);
    int target_ino = -1;
    if (l.in_place) {
        target_ino = rec.start.names.at(col);
        fs::create_hard_link(col, root.path + "/target");
    }
    const std::string keeper = root.path + "/target";

    std::mt19937 rng(20260305);
    std::set<std::string> seen;
    std::size_t drawn = 0, tried = 0;
    for (const Rules rules : {Rules::Ext4, Rules::NoOrder}) {
        for (std::size_t end = 0; end <= rec.ops.size(); ++end) {
            for (const auto &kept : states_at(rec, end, rules, rng)) {
                ++drawn;
                const Files f = replay(rec, kept);
                std::string key;
                for (const auto &[p, ino] : f.names) key += p + "\n" + std::to_string(ino) + "\n" + f.bytes.at(ino) + "\n";
                if (!seen.insert(key).second) continue;
                ++tried;
                // The state built: every name anew, the file written in place under its names.
                for (const std::string &d : dirs)
                    for (const fs::directory_entry &e : fs::directory_iterator(d)) fs::remove_all(e.path());
                std::map<int, std::string> made;
                for (const auto &[p, ino] : f.names) {
                    if (ino == target_ino) {
                        write_file(keeper, f.bytes.at(ino));
                        fs::create_hard_link(keeper, p);
                    } else if (made.count(ino)) {
                        fs::create_hard_link(made.at(ino), p);
                    } else {
                        write_file(p, f.bytes.at(ino));
                        made[ino] = p;
                    }
                }
                const Tree before = tree_of(dirs);
                std::string what = std::string(rules == Rules::Ext4 ? "ext4" : "no order") + ", cut after " +
                                   std::to_string(end) + " calls" +
                                   (end > 0 ? " (the last " + rec.ops[end - 1].text + ")" : "") + "; on disk:";
                for (const auto &[p, bytes] : before)
                    what += "\n    " + p.substr(root.path.size()) + " " + std::to_string(bytes.size()) + " bytes" +
                            (bytes == old           ? " (old)"
                             : bytes == new_palette ? " (new)"
                                                    : "");

                // The start, and what it leaves.
                const std::string said_at = root.path + "/said.txt";
                ASSERT_EQ(run({Render, "--dir", run_dir}, "/dev/null", said_at), 0) << what;
                const std::string said = read_file(said_at);
                const Tree after = tree_of(dirs);
                const std::set<std::string> kept_as = kept_names(said, run_dir);
                std::string faults;
                auto fault = [&](const std::string &why) { faults += "\n  " + why; };
                const std::string now = after.count(col) ? after.at(col) : "<none>";
                if (now != old && now != new_palette) fault("vegu.col holds neither whole palette");
                if (said.find("put back") != std::string::npos && now != old)
                    fault("said put back, but vegu.col does not hold the old palette");
                if (l.in_place && read_file(elsewhere + "/other.col") != now) fault("other.col differs from vegu.col");
                if (after.count(bak)) {
                    const bool as_it_was = l.bak && after.at(bak) == "the oldest palette\r\n";
                    if (!as_it_was && after.at(bak) != old) fault("vegu.bak is neither as it was nor the old palette");
                } else if (l.bak) {
                    fault("vegu.bak is gone");
                }
                for (const std::string &p : kept_as)
                    if (!after.count(p)) fault(p + " said to be kept, but not there");
                // A numbered backup of what vegu.col held before a start put it back, which a cut
                // kept that start from naming, keeps the user's bytes whole: it may stay.
                auto earlier_copy = [&](const std::string &p, const std::string &bytes) {
                    return l.restore && bytes == torn && p.rfind(col + ".~", 0) == 0;
                };
                for (const auto &[p, bytes] : after) {
                    if (p == col || p == bak || p == elsewhere + "/other.col" || kept_as.count(p)) continue;
                    if (earlier_copy(p, bytes)) continue;
                    fault(p.substr(root.path.size()) + " left, and no message says why");
                }
                EXPECT_TRUE(faults.empty()) << what << "\n  the start said: " << said << faults;
                if (HasFailure()) return;
            }
        }
    }
    std::printf("%s: %zu calls recorded; %zu states drawn under both rules, %zu different ones started on\n", l.name,
                rec.ops.size(), drawn, tried);
    RecordProperty("calls", int(rec.ops.size()));
    RecordProperty("states_drawn", int(drawn));
    RecordProperty("states_started", int(tried));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PowerCut, ::testing::ValuesIn(power_layouts),
                         [](const ::testing::TestParamInfo<PowerLayout> &p) { return std::string(p.param.name); });

}  // namespace
