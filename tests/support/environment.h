// Test support: the environment of a program a test starts, built from nothing. The program
// reads its terminal from the environment (TERM, COLORTERM, TMUX, STY, NO_COLOR, the locale,
// terminfo's own variables and ~/.terminfo), so a run must not take the caller's: the tests give
// the same results inside tmux or GNU screen, over ssh, in a desktop terminal or in a bare CI
// job.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vt {

class Environment {
public:
    // PATH as the tests' own, so that the tools a test runs through are found; HOME where no
    // terminfo entry of the user's own is found; LANG=C.UTF-8, as every terminal of the tests
    // shows UTF-8; and the sanitizers' options of the run, which the sanitizer build of the
    // tests hands to every program it starts. Nothing else.
    explicit Environment(std::initializer_list<std::pair<std::string, std::string>> more = {}) {
        if (const char *path = std::getenv("PATH")) set("PATH", path);
        else set("PATH", "/usr/bin:/bin");
        set("HOME", "/nonexistent");
        set("LANG", "C.UTF-8");
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name)) set(name, value);
        for (const auto &[name, value] : more) set(name, value);
    }

    // A variable set (in place of its value, if set already) or taken out.
    Environment &set(const std::string &name, const std::string &value) {
        unset(name);
        vars_.push_back(name + "=" + value);
        return *this;
    }
    Environment &unset(const std::string &name) {
        std::erase_if(vars_, [&](const std::string &v) { return v.compare(0, name.size() + 1, name + "=") == 0; });
        return *this;
    }
    // The variable's value, or null when it is not set.
    const char *get(const std::string &name) const {
        for (const std::string &v : vars_)
            if (v.compare(0, name.size() + 1, name + "=") == 0) return v.c_str() + name.size() + 1;
        return nullptr;
    }
    const std::vector<std::string> &entries() const { return vars_; }

    // The NAME=value strings as execve takes them, valid while this object lives unchanged.
    // Made before a fork: the child of a threaded test must not allocate.
    char *const *envp() {
        ptrs_.clear();
        for (std::string &v : vars_) ptrs_.push_back(v.data());
        ptrs_.push_back(nullptr);
        return ptrs_.data();
    }

private:
    std::vector<std::string> vars_;
    std::vector<char *> ptrs_;
};

}  // namespace vt
