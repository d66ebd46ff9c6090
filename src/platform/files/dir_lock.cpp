#include "platform/files/dir_lock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

}  // namespace

DirLock::DirLock(std::initializer_list<std::string> names, int how) {
    struct Dir {
        int fd;
        dev_t dev;
        ino_t ino;
    };
    // Each directory opened once.
    Dir dirs[3];
    int n = 0;
    for (const std::string &name : names) {
        if (n == 3) break;
        const int fd = ::open(directory_name(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0) continue;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            continue;
        }
        bool twice = false;
        for (int k = 0; k < n; ++k) twice = twice || (dirs[k].dev == st.st_dev && dirs[k].ino == st.st_ino);
        if (twice) {
            ::close(fd);
            continue;
        }
        dirs[n++] = {fd, st.st_dev, st.st_ino};
    }
    // In one order, by device and inode.
    auto before = [](const Dir &a, const Dir &b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; };
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && before(dirs[k], dirs[k - 1]); --k) std::swap(dirs[k], dirs[k - 1]);
    // Each lock taken in turn, waiting for a run that holds it.
    const std::uint64_t until = monotonic_ms() + kLockWaitMs;
    for (int k = 0; k < n; ++k) {
        fds[count++] = dirs[k].fd;
        while (err == 0 && ::flock(dirs[k].fd, how | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) break;  // no locks on this file system
            if (monotonic_ms() >= until) err = kLockBusy;
            else pause_briefly();
        }
    }
    if (err) release();
}

void DirLock::release() {
    const int saved = errno;
    for (int k = 0; k < count; ++k) ::close(fds[k]);
    count = 0;
    errno = saved;
}

}  // namespace platform::file_detail
