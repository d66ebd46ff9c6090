#include "platform/files/dir_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_steps.h"

namespace platform::file_detail {

namespace {

// Waits a millisecond or two.
void pause_briefly() {
    const timespec ts{0, 2'000'000};
    ::nanosleep(&ts, nullptr);
}

// The longest a save waits for the lock: far longer than any save takes, so that only a run
// stopped in the middle of its save (Ctrl-Z, a debugger) makes another give up.
constexpr std::uint64_t kLockWaitMs = 10'000;
// A wait shorter than this is another run's save going its usual way: the user is not told.
constexpr std::uint64_t kQuietWaitMs = 100;

// The program's watcher of waits for a lock; none: a wait runs its time.
LockWaitWatcher watcher = nullptr;

// The holder of the lock of the directory dev/ino, in words: its program and process number.
std::string holder_of(dev_t dev, ino_t ino) {
    std::string locks;
    if (!contents_of("/proc/locks", locks)) return {};
    const long pid = lock_holder(locks, dev, ino);
    if (pid <= 0) return {};
    // The program's name as it was started, without its directory; the kernel's short name
    // where the command line cannot be read.
    std::string program;
    const std::string proc = "/proc/" + std::to_string(pid);
    if (contents_of(proc + "/cmdline", program)) program = base_of(program.substr(0, program.find('\0')));
    if (program.empty() && contents_of(proc + "/comm", program)) program = program.substr(0, program.find('\n'));
    if (program.empty()) return "process " + std::to_string(pid);
    return program + ", process " + std::to_string(pid);
}

}  // namespace

long lock_holder(std::string_view locks, dev_t dev, ino_t ino) {
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(dev), minor(dev), static_cast<unsigned long long>(ino));
    while (!locks.empty()) {
        const std::size_t end = locks.find('\n');
        std::string_view line = locks.substr(0, end);
        locks.remove_prefix(end == std::string_view::npos ? locks.size() : end + 1);
        // "N: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF", the device's numbers in hex; a
        // waiter's line has "->" before FLOCK, and is not the holder.
        std::string_view words[6];
        int count = 0;
        while (count < 6) {
            const std::size_t from = line.find_first_not_of(" \t");
            if (from == std::string_view::npos) break;
            line.remove_prefix(from);
            const std::size_t to = std::min(line.find_first_of(" \t"), line.size());
            words[count++] = line.substr(0, to);
            line.remove_prefix(to);
        }
        if (count < 6 || words[1] != "FLOCK" || words[5] != id) continue;
        long pid = 0;
        for (const char c : words[4]) {
            if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
            pid = pid * 10 + (c - '0');
        }
        return pid;
    }
    return 0;
}

DirLock::DirLock(std::initializer_list<std::string> names, int how) {
    struct Dir {
        int fd;
        dev_t dev;
        ino_t ino;
        std::string name;
    };
    // Each directory opened once; one that cannot be is not locked.
    Dir dirs[3];
    int n = 0;
    for (const std::string &name : names) {
        if (n == 3) break;
        const std::string dir = directory_name(name);
        int fd;
        int got = open_directory_step(FileStep::OpenDir, dir, fd);
        struct stat st;
        if (!got && ::fstat(fd, &st) != 0) got = errno;
        if (got) {
            if (!unheld) unheld = got;
            if (fd >= 0) ::close(fd);
            continue;
        }
        bool twice = false;
        for (int k = 0; k < n; ++k) twice = twice || (dirs[k].dev == st.st_dev && dirs[k].ino == st.st_ino);
        if (twice) {
            ::close(fd);
            continue;
        }
        dirs[n++] = {fd, st.st_dev, st.st_ino, dir};
    }
    // In one order, by device and inode.
    auto before = [](const Dir &a, const Dir &b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; };
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && before(dirs[k], dirs[k - 1]); --k) std::swap(dirs[k], dirs[k - 1]);
    // Each lock taken in turn, waiting for a run that holds it. A wait that lasts is told to the
    // watcher, which may stop it; a file system without such locks leaves the directory unlocked.
    const std::uint64_t start = monotonic_ms();
    bool told = false;
    LockWait wait;
    for (int k = 0; k < n; ++k) {
        fds[count++] = dirs[k].fd;
        while (err == 0) {
            const int got = lock_step(FileStep::Lock, dirs[k].fd, how | LOCK_NB);
            if (got == 0) break;
            if (got == EINTR) continue;
            if (got != EWOULDBLOCK) {
                if (!unheld) unheld = got;
                break;
            }
            const std::uint64_t waited = monotonic_ms() - start;
            if (waited >= kLockWaitMs) err = kLockBusy;
            if (!err && waited >= kQuietWaitMs && watcher) {
                if (!told) wait = LockWait{dirs[k].name, holder_of(dirs[k].dev, dirs[k].ino)};
                if (!watcher(wait, told ? WaitPhase::GoesOn : WaitPhase::Begins)) err = kLockBusy;
                told = true;
            }
            if (!err) pause_briefly();
        }
    }
    if (told && watcher) watcher(wait, WaitPhase::Ends);
    if (err) release();
}

void DirLock::release() {
    const int saved = errno;
    for (int k = 0; k < count; ++k) ::close(fds[k]);
    count = 0;
    errno = saved;
}

}  // namespace platform::file_detail

namespace platform {

void on_lock_wait(LockWaitWatcher w) { file_detail::watcher = w; }

}  // namespace platform
