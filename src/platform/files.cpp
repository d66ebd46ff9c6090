#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/backups.h"
#include "platform/dir_lock.h"
#include "platform/file_steps.h"
#include "platform/journal.h"

namespace platform {

using namespace file_detail;

namespace {

// Whether the new file in the old one's place keeps what belongs to the old one: its owner and
// group, and its other names. A backup that is another name of it does not count: it is there
// to keep the old contents.
bool replacing_keeps_the_old_file(const NewFile &f, const char *backup) {
    if (!f.owner_kept) return false;
    nlink_t names = f.old.st_nlink;
    struct stat b;
    if (names > 1 && ::lstat(backup, &b) == 0 && b.st_dev == f.old.st_dev && b.st_ino == f.old.st_ino) --names;
    return names <= 1;
}

}  // namespace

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
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, snap->bytes, kLargestSnapshot)) {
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

int follow_links(const char *name, std::string &target) {
    target = name;
    // As many links as the system itself follows before it calls a chain a loop.
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (links == 40) return ELOOP;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), to, sizeof to);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        if (std::size_t(n) == sizeof to) return ENAMETOOLONG;
        target = to[0] == '/' ? std::string(to, std::size_t(n)) : directory_of(target) + std::string(to, std::size_t(n));
    }
}

SaveOutcome save_file(const char *name, const char *backup, std::string_view bytes, const std::string *read) {
    SaveOutcome out;
    // Where the name leads, and the lock of every directory the save changes: the target's,
    // and the name's and the backup's, where the backups go.
    if ((out.err = follow_links(name, out.target))) return out;
    DirLock lock({out.target, std::string(backup), std::string(name)}, LOCK_EX);
    if ((out.err = lock.err)) return out;
    // A save that did not finish is put right first: its journal holds the old contents.
    const Recovery found = recover_locked(out.target, name, backup);
    if ((out.err = found.err)) {
        out.journal = found.journal;
        return out;
    }
    out.restored = found.journal;

    NewFile f;
    out.err = create_new_file(f, name);
    if (out.err) return out;
    out.target = f.name;
    // Old contents that nobody read are kept first, where the backup does not keep them.
    const bool numbered = f.exists && holds_unread_bytes(f, backup, bytes, read);
    if (f.exists && !replacing_keeps_the_old_file(f, backup)) {
        out.in_place = true;
        write_in_place(f, name, backup, bytes, numbered, out);
        return out;
    }

    // The new file complete on disk, then the old one kept, then the new one in its place in
    // one step: the name is never missing or part-written.
    if (!out.err) out.err = write_new_file(f, bytes.data(), bytes.size());
    if (!out.err) out.err = sync_new_file(f);
    if (!out.err && numbered) {
        const int in = ::open(f.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        out.err = keep_numbered(f.name, in, f.old, name, false, out.numbered);
        if (in >= 0) ::close(in);
    }
    if (!out.err) out.err = make_backup(f.name.c_str(), backup, out.backup);
    if (!out.err) {
        out.err = place_new_file(f);
        // Once the new file has the name, a failure is that of making it last: what keeps the
        // old contents stays, for the file holds the new ones.
        out.placed = out.err != 0 && f.temp.empty();
        if (out.placed) return out;
    }
    if (out.err) {
        discard_new_file(f);
        drop_backups_made(backup, out);
    }
    return out;
}

int remove_file(const char *name) { return ::unlink(name) == 0 ? 0 : errno; }

}  // namespace platform
