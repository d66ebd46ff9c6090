// What the tests that kill a save or cut its power share: processes started and waited for,
// strace at hand, scratch directories, the palettes saved, and the files of a directory tree.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/environment.h"

namespace crash {

namespace fs = std::filesystem;

inline const std::string Render = VEGU_RENDER_BINARY;

// ---- Processes

inline pid_t start(const std::vector<std::string> &argv, const std::string &out = "/dev/null",
                   const std::string &err = "/dev/null") {
    // An environment of nothing but the tests' own. LeakSanitizer cannot look at a process that
    // strace holds: a sanitizer build checks leaks in the other tests.
    vt::Environment env;
    if (argv[0] == "strace")
        env.set("ASAN_OPTIONS", std::string(env.get("ASAN_OPTIONS") ? env.get("ASAN_OPTIONS") : "") + ":detect_leaks=0");
    char *const *envp = env.envp();
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(to, 1);
        dup2(null, 2);
        execvpe(args[0], args.data(), envp);
        _exit(127);
    }
    return pid;
}

// The exit status, or 128 + the signal that ended it.
inline int finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int run(const std::vector<std::string> &argv, const std::string &out = "/dev/null",
               const std::string &err = "/dev/null") {
    return finish(start(argv, out, err));
}

inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Why strace cannot stop a process here, or empty when it can.
inline std::string strace_missing() {
    static const std::string why = [] {
        if (run({"strace", "-V"}) != 0) return std::string("strace is not installed (scripts/deps.sh installs it)");
        if (run({"strace", "-qq", "-o", "/dev/null", "-e", "trace=getpid", "true"}) != 0)
            return std::string("strace cannot trace a process here (ptrace not permitted)");
        return std::string();
    }();
    return why;
}

// A directory tree of its own for one case, removed with the object.
struct Scratch {
    explicit Scratch(const std::string &where = fs::temp_directory_path().string()) {
        std::string t = where + "/vegu-crash-XXXXXX";
        path = mkdtemp(t.data()) ? t : std::string();
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

// The palettes: the built-in one saved on one day, and the same with entry 0 changed on another.
inline const std::string OldDate = "2020-01-01", NewDate = "2026-03-05";

inline std::string palette_saved(const std::string &keys, const std::string &date) {
    Scratch s;
    run({Render, "--dir", s.path, "--date", date, "--type", keys});
    return read_file(s.path + "/vegu.col");
}

inline const std::string &old_palette() {
    static const std::string p = palette_saved("Alt-X y", OldDate);
    return p;
}

// ---- The state of the directories

// Every name under the directories, with what it is: a file's bytes, or "-> target" for a link.
using Tree = std::map<std::string, std::string>;
inline Tree tree_of(const std::vector<std::string> &dirs) {
    Tree t;
    for (const std::string &d : dirs) {
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(d)) {
            const fs::file_status st = e.symlink_status();
            if (fs::is_symlink(st)) t[e.path().string()] = "-> " + fs::read_symlink(e.path()).string();
            else if (fs::is_regular_file(st)) t[e.path().string()] = read_file(e.path().string());
        }
    }
    return t;
}

// The names a start's message says it kept something under ("kept as NAME", "moved aside as
// NAME"), as paths under `dir` where they are relative.
inline std::set<std::string> kept_names(const std::string &said, const std::string &dir) {
    std::set<std::string> names;
    for (const char *lead : {"kept as ", "moved aside as "}) {
        for (std::size_t at = 0; (at = said.find(lead, at)) != std::string::npos;) {
            at += std::strlen(lead);
            const std::size_t end = said.find_first_of(",;\n", at);
            const std::string name = said.substr(at, end - at);
            names.insert(name[0] == '/' ? name : dir + "/" + name);
        }
    }
    return names;
}

}  // namespace crash
