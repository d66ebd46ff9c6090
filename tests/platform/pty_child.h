// Test support: a program run on a pseudo-terminal of its own, for the tests that run the real
// terminal program (alone or inside a multiplexer) and read what it writes.
#pragma once

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {

class PtyChild {
public:
    PtyChild(const PtyChild &) = delete;
    PtyChild &operator=(const PtyChild &) = delete;
    ~PtyChild() { stop(); }
    // A program still running is killed and collected. The classes built on this one call it
    // first when they go, before what the program uses (its directory) goes with them.
    void stop() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ended = true;
        }
        if (master >= 0) close(master);
        master = -1;
    }

    // What the program writes within ms milliseconds: empty when nothing came, and then
    // `closed` once the terminal's other side is gone.
    std::string read_some(int ms) {
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, ms) <= 0) return {};
        char buf[65536];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) {
            closed = true;
            return {};
        }
        return std::string(buf, std::size_t(n));
    }
    void send(const std::string &bytes) { [[maybe_unused]] const ssize_t n = write(master, bytes.data(), bytes.size()); }

    pid_t pid = -1;
    int master = -1;
    bool closed = false, ended = false;

protected:
    PtyChild() = default;
    // Forks on a new terminal of rows x cols; in the new process `child` runs, which execs the
    // program (or ends the process).
    template <class Child>
    void start(int rows, int cols, Child child) {
        winsize ws{};
        ws.ws_row = std::uint16_t(rows);
        ws.ws_col = std::uint16_t(cols);
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            child();
            _exit(127);
        }
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
};

}  // namespace vt
