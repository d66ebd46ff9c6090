// A file read whole at once, under the lock that saves take, for a later save to tell whether
// it has changed since.
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/dir_lock.h"
#include "platform/files/file_steps.h"
#include "platform/files/files.h"

namespace platform {

using namespace file_detail;

std::FILE *open_for_reading(const char *name, Snapshot *snap) {
    if (!snap) {
        const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        int err = 0;
        return stream_of(fd, "rb", err);
    }
    // Read whole under the lock of the directory that a save of the file writes in.
    *snap = Snapshot{};
    std::string target;
    if (follow_links(name, target) != 0) target = name;
    DirLock lock({target}, LOCK_SH);
    snap->unlocked = lock.err != 0;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (known) snap->kind = st.st_mode & S_IFMT;
    if (known && S_ISREG(st.st_mode) && read_all(fd, snap->bytes, kLargestSnapshot)) {
        snap->taken = true;
        snap->dev = st.st_dev;
        snap->ino = st.st_ino;
        // An empty file reads as empty from its own descriptor too.
        if (!snap->bytes.empty()) {
            if (std::FILE *m = ::fmemopen(snap->bytes.data(), snap->bytes.size(), "rb")) {
                ::close(fd);
                return m;
            }
        }
    } else {
        snap->bytes.clear();
    }
    int err = 0;
    return stream_of(fd, "rb", err);
}

bool same_file(const Snapshot &snap, const char *name) {
    struct stat st;
    return snap.taken && ::stat(name, &st) == 0 && st.st_dev == snap.dev && st.st_ino == snap.ino;
}

}  // namespace platform
