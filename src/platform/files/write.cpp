#include "platform/files/write.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

#include "platform/clock.h"

namespace platform {

namespace {

// The loop of both: to the stream, or with `positioned` to the file from offset `at` on.
int write_loop(int fd, const char *p, std::size_t n, bool positioned, off_t at, int limit_ms) {
    const std::uint64_t until = monotonic_ms() + std::uint64_t(limit_ms < 0 ? 0 : limit_ms);
    while (n > 0) {
        const ssize_t done = positioned ? ::pwrite(fd, p, n, at) : ::write(fd, p, n);
        if (done > 0) {
            p += done;
            n -= std::size_t(done);
            at += done;
            continue;
        }
        if (done == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return errno;
        // Full: wait for room in steps, so that the time limit is looked at now and then.
        int wait_ms = 100;
        if (limit_ms >= 0) {
            const std::uint64_t now = monotonic_ms();
            if (now >= until) return ETIMEDOUT;
            if (until - now < 100) wait_ms = int(until - now);
        }
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, wait_ms);
    }
    return 0;
}

}  // namespace

int write_all(int fd, const void *bytes, std::size_t n, int limit_ms) {
    return write_loop(fd, static_cast<const char *>(bytes), n, false, 0, limit_ms);
}

int write_all_at(int fd, const void *bytes, std::size_t n, off_t at) {
    return write_loop(fd, static_cast<const char *>(bytes), n, true, at, -1);
}

}  // namespace platform
