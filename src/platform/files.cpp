#include "platform/files.h"

#include "platform/file_faults.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/file.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/write.h"

namespace platform {

namespace {

// Faults the tests arm, one per step.
struct Fault {
    bool armed = false;
    int err = 0;
    std::size_t after = 0;
};
Fault faults[int(FileStep::CloseNew) + 1];

// The name of the temporary file being written, for a signal handler to remove: fixed storage,
// set while no handler may read it half-written (unfinished_set is 0 meanwhile).
char unfinished[4096];
volatile std::sig_atomic_t unfinished_set = 0;

void set_unfinished(const std::string &temp) {
    unfinished_set = 0;
    if (temp.size() >= sizeof unfinished) return;
    std::memcpy(unfinished, temp.c_str(), temp.size() + 1);
    unfinished_set = 1;
}

// Takes the armed fault of a step: its error number, or 0 when none is armed.
int take_fault(FileStep step) {
    Fault &f = faults[int(step)];
    if (!f.armed) return 0;
    f.armed = false;
    return f.err;
}

// The same for a step whose fault lets `after` of them pass first.
int take_counted_fault(FileStep step) {
    Fault &f = faults[int(step)];
    if (!f.armed) return 0;
    if (f.after > 0) {
        --f.after;
        return 0;
    }
    f.armed = false;
    return f.err;
}

// The directory part of a name, with its slash; empty for a name in the current directory.
std::string directory_of(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string base_of(const std::string &name) { return name.substr(directory_of(name).size()); }

// The directory of a name, as a name of its own.
std::string directory_name(const std::string &name) {
    const std::string dir = directory_of(name);
    return dir.empty() ? "." : dir;
}

// Makes a file's contents last. Every sync a save rests on is checked: its error is the save's.
int sync_file(int fd) {
    if (const int err = take_counted_fault(FileStep::Sync)) return err;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Makes a change of names in the directory of `name` last. A directory that cannot be opened
// or that its file system does not sync (EINVAL) keeps its changes as that file system does.
int sync_directory(const std::string &name) {
    if (const int err = take_counted_fault(FileStep::SyncDir)) return err;
    const int fd = ::open(directory_name(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

// Waits a millisecond or two.
void pause_briefly() {
    const timespec ts{0, 2'000'000};
    ::nanosleep(&ts, nullptr);
}

// The longest a save waits for the lock: far longer than any save takes, so that only a run
// stopped in the middle of its save (Ctrl-Z, a debugger) makes another give up.
constexpr std::uint64_t kLockWaitMs = 10'000;

// The advisory lock of the directories that a save or the start of a recording changes: a
// flock on each directory itself, which leaves no file behind and which a kill releases with
// the process. Each directory is opened once and the locks are taken in one order, by device
// and inode, so that two runs never wait for each other crosswise; flock locks belong to the
// open file description, so that two opens of one directory in one process would wait for
// each other. Where a file system has no such locks, the work goes on without.
class DirLock {
public:
    DirLock(std::initializer_list<std::string> names, int how) {
        struct Dir {
            int fd;
            dev_t dev;
            ino_t ino;
        };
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
        auto before = [](const Dir &a, const Dir &b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; };
        for (int i = 1; i < n; ++i)
            for (int k = i; k > 0 && before(dirs[k], dirs[k - 1]); --k) std::swap(dirs[k], dirs[k - 1]);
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
    ~DirLock() { release(); }
    DirLock(const DirLock &) = delete;
    DirLock &operator=(const DirLock &) = delete;

    int err = 0;

private:
    void release() {
        const int saved = errno;
        for (int k = 0; k < count; ++k) ::close(fds[k]);
        count = 0;
        errno = saved;
    }
    int fds[3] = {-1, -1, -1};
    int count = 0;
};

// Writes n bytes of a file's contents at offset `at`, advancing it by what reached the file.
// The fault armed for `step` lets the bytes before its point through and then fails, as a disk
// that fills up midway.
int write_contents(FileStep step, int fd, const char *p, std::size_t n, std::size_t &at) {
    const Fault &fault = faults[int(step)];
    if (fault.armed && at + n > fault.after) {
        const std::size_t part = fault.after > at ? fault.after - at : 0;
        if (const int err = write_all_at(fd, p, part, off_t(at))) return err;
        at += part;
        return take_fault(step);
    }
    if (const int err = write_all_at(fd, p, n, off_t(at))) return err;
    at += n;
    return 0;
}

// Copies the whole of the open file `in` to the start of `out`.
int copy_contents(int in, int out) {
    char buf[8192];
    off_t off = 0;
    for (;;) {
        const ssize_t n = ::pread(in, buf, sizeof buf, off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int err = write_all_at(out, buf, std::size_t(n), off)) return err;
        off += n;
    }
}

// Reads the open file whole, up to `most` bytes; false when it cannot be read or is longer.
bool read_all(int fd, std::string &bytes, std::size_t most) {
    bytes.clear();
    char buf[8192];
    for (off_t off = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (bytes.size() + std::size_t(n) > most) return false;
        bytes.append(buf, std::size_t(n));
        off += n;
    }
}

// The bytes of the regular file `name`, when it can be read whole.
bool contents_of(const std::string &name, std::string &bytes) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, bytes, kLargestSnapshot);
    ::close(fd);
    return ok;
}

// Gives the open file the owner and group in st, changing only what differs; false when the
// system refuses (a user may give a file of theirs a group they belong to; only root an owner).
// Where the owner is refused, the group alone may still be given.
bool take_owner(int fd, const struct stat &st) {
    struct stat own;
    if (::fstat(fd, &own) != 0) return false;
    const uid_t uid = own.st_uid == st.st_uid ? uid_t(-1) : st.st_uid;
    const gid_t gid = own.st_gid == st.st_gid ? gid_t(-1) : st.st_gid;
    if (uid == uid_t(-1) && gid == gid_t(-1)) return true;
    if (::fchown(fd, uid, gid) == 0) return true;
    if (uid != uid_t(-1) && gid != gid_t(-1)) ::fchown(fd, uid_t(-1), gid);
    return false;
}

// Gives the file `from` the further name `to`, never replacing a file there (EEXIST). Where the
// file system has no links, the file moves to `to` when that name is free: the lock keeps
// other runs from taking it meanwhile.
int link_or_move(const std::string &from, const std::string &to) {
    if (::link(from.c_str(), to.c_str()) == 0) return 0;
    const int err = errno;
    if (err != EPERM && err != EOPNOTSUPP) return err;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A new file `to` holding a copy of the regular file open as `in`, whose status is st: its
// bytes, its permission bits and, where the system allows, its owner and group. It is written
// under its temporary name and synced there, so that `to` never names a part of it; EEXIST
// when `to` exists, which then stays as it is.
int copy_to_new(int in, const struct stat &st, const std::string &to) {
    const std::string temp = temporary_name(to);
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    set_unfinished(temp);
    int err = copy_contents(in, fd);
    // The owner before the permission bits: a change of owner clears the set-id bits.
    if (!err) take_owner(fd, st);
    if (!err && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (!err) err = sync_file(fd);
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) err = link_or_move(temp, to);
    // The temporary name goes: after the link the copy has its own, after a failure it is gone.
    unfinished_set = 0;
    ::unlink(temp.c_str());
    if (!err) {
        err = sync_directory(to);
        if (err) ::unlink(to.c_str());
    }
    return err;
}

// make_backup, the lock held.
int backup_file(const std::string &name, const char *backup, bool copy, Backup &done) {
    done = Backup::None;
    if (const int err = take_fault(FileStep::Backup)) return err;
    // Whether there is a file to keep, from its status alone: another name of it needs no
    // permission to read it.
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    struct stat older;
    if (::lstat(backup, &older) == 0) {
        done = Backup::Kept;
        return 0;
    }
    if (!copy) {
        int err = take_fault(FileStep::Link);
        if (!err && ::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, backup, AT_SYMLINK_FOLLOW) != 0) err = errno;
        if (err == EEXIST) {
            done = Backup::Kept;
            return 0;
        }
        if (!err) {
            err = sync_directory(backup);
            if (err) ::unlink(backup);
            else done = Backup::Made;
            return err;
        }
    }
    // A copy where no other name can be made: of a regular file only, checked on the file opened.
    const int in = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    int err = ::fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? copy_to_new(in, st, backup) : kNotRegularFile;
    ::close(in);
    if (err == EEXIST) {
        done = Backup::Kept;
        return 0;
    }
    if (!err) done = Backup::Made;
    return err;
}

// Keeps the regular file `file` (open as `in`, of status st) under the lowest name
// `stem.~N~` not taken: another name of it unless `copy` is asked for or no link can be
// made, else a copy. `made` names it.
int keep_numbered(const std::string &file, int in, const struct stat &st, const std::string &stem, bool copy,
                  std::string &made) {
    for (int n = 1; n < 100000; ++n) {
        const std::string to = stem + ".~" + std::to_string(n) + "~";
        struct stat there;
        if (::lstat(to.c_str(), &there) == 0) continue;
        if (!copy) {
            int err = take_fault(FileStep::Link);
            if (!err && ::link(file.c_str(), to.c_str()) != 0) err = errno;
            if (err == EEXIST) continue;
            if (!err) {
                err = sync_directory(to);
                if (err) ::unlink(to.c_str());
                else made = to;
                return err;
            }
        }
        if (in < 0) return EACCES;
        const int err = copy_to_new(in, st, to);
        if (err == EEXIST) continue;
        if (!err) made = to;
        return err;
    }
    return EEXIST;
}

// Whether the old file holds bytes that would be lost: bytes other than those the caller read
// from it (none, when it read nothing), other than the new ones, and not kept by the backup,
// which exists already and so stays as it is. Bytes that cannot be read count as lost.
bool holds_unread_bytes(const NewFile &f, const char *backup, std::string_view bytes, const std::string *read) {
    struct stat b;
    if (::lstat(backup, &b) != 0) return false;  // the backup will be made of them
    std::string now;
    if (!contents_of(f.name, now)) return true;
    if ((read && now == *read) || now == bytes) return false;
    std::string kept;
    return !(contents_of(backup, kept) && kept == now);
}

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

// Puts the contents of the journal back into the file `target` in place, then removes the
// journal. Until the file is synced the journal stays, so that a restore cut short is done
// again. A file that is gone takes the journal as itself.
int restore_from_journal(const std::string &journal, const std::string &target) {
    const int in = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno == ELOOP ? kSymbolicLink : errno;
    struct stat js;
    int err = ::fstat(in, &js) != 0 ? errno : S_ISREG(js.st_mode) ? 0 : kNotRegularFile;
    int out = -1;
    if (!err) {
        out = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (out < 0) err = errno;
    }
    if (err == ENOENT) {
        ::close(in);
        if (::rename(journal.c_str(), target.c_str()) != 0) return errno;
        return sync_directory(target);
    }
    struct stat ts;
    if (!err) err = ::fstat(out, &ts) != 0 ? errno : S_ISREG(ts.st_mode) ? 0 : kNotRegularFile;
    if (!err) err = copy_contents(in, out);
    if (!err && ::ftruncate(out, js.st_size) != 0) err = errno;
    if (!err) err = sync_file(out);
    if (out >= 0) ::close(out);
    ::close(in);
    if (err) return err;
    if (::unlink(journal.c_str()) != 0) return errno;
    return sync_directory(journal);
}

// Whether `entry` is a temporary file of the file named `base` that a killed run left:
// ".base.tmp", ".base.~N~.tmp" (the copy of a numbered backup), or ".base.PID-N.tmp" (the
// name earlier versions gave theirs).
bool leftover_of(std::string_view entry, std::string_view base) {
    const std::string_view tmp = ".tmp";
    if (entry.size() < base.size() + 1 + tmp.size() || entry[0] != '.' || entry.substr(1, base.size()) != base ||
        entry.substr(entry.size() - tmp.size()) != tmp)
        return false;
    std::string_view mid = entry.substr(1 + base.size(), entry.size() - 1 - base.size() - tmp.size());
    if (mid.empty()) return true;
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (mid.size() > 3 && mid.substr(0, 2) == ".~" && mid.back() == '~') return digits(mid.substr(2, mid.size() - 3));
    const std::size_t dash = mid.find('-');
    return mid[0] == '.' && dash != std::string_view::npos && digits(mid.substr(1, dash - 1)) && digits(mid.substr(dash + 1));
}

// Removes from the directory of `name` every temporary file of the files named `bases`.
void remove_leftovers(const std::string &name, std::initializer_list<std::string> bases) {
    DIR *d = ::opendir(directory_name(name).c_str());
    if (!d) return;
    bool removed = false;
    while (const dirent *e = ::readdir(d)) {
        for (const std::string &base : bases) {
            if (!leftover_of(e->d_name, base)) continue;
            removed = ::unlinkat(::dirfd(d), e->d_name, 0) == 0 || removed;
            break;
        }
    }
    ::closedir(d);
    if (removed) sync_directory(name);
}

// recover_file, the lock held: the journal of `target` put back, then the temporary files of
// the target and its journal removed beside the target, and those of the name and its backup
// (their copies) beside them.
Recovery recover_locked(const std::string &target, const char *name, const char *backup) {
    Recovery r;
    const std::string journal = journal_name(target);
    struct stat st;
    if (::lstat(journal.c_str(), &st) == 0) {
        r.journal = journal;
        r.err = restore_from_journal(journal, target);
    }
    remove_leftovers(target, {base_of(target), base_of(journal)});
    remove_leftovers(backup, {base_of(backup), base_of(name)});
    return r;
}

// Writes the bytes over the old file f.name, which stays the same file with all its names, its
// owner and its group. Before any byte of it is written over, its old contents are kept, whole
// and synced: in the numbered backup where `numbered` asks for one, in the backup where there
// is none yet, and in the journal beside it, which the next start puts back should the write
// not finish. A write that fails puts the old contents back from the journal.
void write_in_place(NewFile &f, const char *name, const char *backup, std::string_view bytes, bool numbered,
                    SaveOutcome &out) {
    const int fd = ::open(f.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.err = errno;
        discard_new_file(f);
        return;
    }
    discard_new_file(f);
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegularFile;

    // The old contents kept: the numbered backup, the backup, the journal.
    if (!err && numbered) err = keep_numbered(f.name, fd, st, name, true, out.numbered);
    if (!err) err = backup_file(f.name, backup, true, out.backup);
    const std::string journal = journal_name(f.name);
    bool journaled = false;
    if (!err) {
        err = copy_to_new(fd, st, journal);
        journaled = err == 0;
    }

    // Room for the new contents first, so that a full disk fails before anything is written
    // over. A reservation that fails may have made the file longer: it gets its length back.
    if (!err && off_t(bytes.size()) > st.st_size) {
        err = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (err && ::ftruncate(fd, st.st_size) != 0) err = errno;
    }
    // The new contents, and their sync.
    bool changed = false;
    if (!err) {
        changed = true;
        std::size_t at = 0;
        err = write_contents(FileStep::Write, fd, bytes.data(), bytes.size(), at);
        if (!err && ::ftruncate(fd, off_t(bytes.size())) != 0) err = errno;
        if (!err) err = sync_file(fd);
    }
    // A failed write puts the old contents back; the journal goes only once they are synced.
    bool restored = !changed;
    if (err && changed) {
        restored = restore_from_journal(journal, f.name) == 0;
        journaled = !restored;
    }
    ::close(fd);
    // Done: the journal goes. Its removal that cannot be made last leaves the new contents in
    // the file, and a journal that a power cut may bring back.
    if (!err) {
        if (::unlink(journal.c_str()) != 0) err = errno;
        else if ((err = sync_directory(journal)) == 0) return;
        out.err = err;
        out.placed = true;
        return;
    }
    out.err = err;
    if (journaled) {
        if (changed) {
            out.journal = journal;  // the only whole copy of the old contents now: it stays
            return;
        }
        ::unlink(journal.c_str());
        sync_directory(journal);
    }
    // The old contents are in the file again: what was made to keep them goes.
    if (out.backup == Backup::Made) {
        ::unlink(backup);
        sync_directory(backup);
        out.backup = Backup::None;
    }
    if (!out.numbered.empty()) {
        ::unlink(out.numbered.c_str());
        sync_directory(out.numbered);
        out.numbered.clear();
    }
}

// The stream of a file opened without waiting, once it has been found fit (err 0): a regular
// file never makes a read or a write wait, so the flag that kept the open from waiting goes.
// With err set, or when no stream can be made, the file is closed and null comes back.
std::FILE *stream_of(int fd, const char *how, int &err) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (!err && flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE *f = err ? nullptr : ::fdopen(fd, how);
    if (!f) {
        if (!err) err = errno;
        ::close(fd);
    }
    return f;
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

std::string temporary_name(const std::string &name) { return directory_of(name) + "." + base_of(name) + ".tmp"; }

std::string journal_name(const std::string &name) { return name + "-journal"; }

int create_new_file(NewFile &f, const char *name) {
    discard_new_file(f);
    f = NewFile{};
    if (const int err = take_fault(FileStep::Create)) return err;
    if (const int err = follow_links(name, f.name)) return err;

    // Only a regular file the user may write is replaced. A file without any write bit is
    // read-only for root too, whom the system lets write anything.
    if (::stat(f.name.c_str(), &f.old) == 0) {
        if (S_ISDIR(f.old.st_mode)) return EISDIR;
        if (!S_ISREG(f.old.st_mode)) return kNotRegularFile;
        if ((f.old.st_mode & 0222) == 0) return EACCES;
        if (::faccessat(AT_FDCWD, f.name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
        f.exists = true;
    } else if (errno != ENOENT) {
        return errno;
    }

    // A fixed name beside the old file, so that the last step is a rename in one directory; one
    // that a killed run left is its own, and goes.
    f.temp = temporary_name(f.name);
    ::unlink(f.temp.c_str());
    f.fd = ::open(f.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (f.fd < 0) {
        const int err = errno;
        f.temp.clear();
        return err;
    }
    set_unfinished(f.temp);
    // The owner before the permission bits: a change of owner clears the set-id bits.
    if (f.exists) {
        f.owner_kept = take_owner(f.fd, f.old);
        if (::fchmod(f.fd, f.old.st_mode & 07777) != 0) {
            const int err = errno;
            discard_new_file(f);
            return err;
        }
    }
    return 0;
}

int write_new_file(NewFile &f, const void *bytes, std::size_t n) {
    if (f.fd < 0) return EBADF;
    return write_contents(FileStep::Write, f.fd, static_cast<const char *>(bytes), n, f.written);
}

int sync_new_file(NewFile &f) {
    if (f.fd < 0) return EBADF;
    int err = sync_file(f.fd);
    // A file system may report a failed write only at the close (NFS, quotas).
    if (const int fault = take_fault(FileStep::CloseNew); fault && !err) err = fault;
    if (::close(f.fd) != 0 && !err) err = errno;
    f.fd = -1;
    return err;
}

int place_new_file(NewFile &f) {
    if (f.temp.empty() || f.fd >= 0) return EBADF;
    if (const int err = take_fault(FileStep::Place)) return err;
    if (::rename(f.temp.c_str(), f.name.c_str()) != 0) return errno;
    unfinished_set = 0;
    f.temp.clear();
    return sync_directory(f.name);
}

void discard_new_file(NewFile &f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (!f.temp.empty()) {
        unfinished_set = 0;
        ::unlink(f.temp.c_str());
    }
    f.temp.clear();
}

void remove_unfinished_file() {
    if (unfinished_set) ::unlink(unfinished);
}

int make_backup(const char *name, const char *backup, Backup &done, bool copy) {
    return backup_file(name, backup, copy, done);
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
        if (out.backup == Backup::Made) {
            remove_file(backup);
            sync_directory(backup);
            out.backup = Backup::None;
        }
        if (!out.numbered.empty()) {
            remove_file(out.numbered.c_str());
            sync_directory(out.numbered);
            out.numbered.clear();
        }
    }
    return out;
}

Recovery recover_file(const char *name, const char *backup) {
    std::string target;
    if (follow_links(name, target) != 0) return {};
    DirLock lock({target, std::string(backup), std::string(name)}, LOCK_EX);
    if (lock.err) return {};
    return recover_locked(target, name, backup);
}

int remove_file(const char *name) { return ::unlink(name) == 0 ? 0 : errno; }

const char *error_text(int err) {
    if (err == kNotRegularFile) return "Not a regular file";
    if (err == kSymbolicLink) return "Is a symbolic link";
    if (err == kLockBusy) return "Another run is saving there";
    if (err == kBeingRecorded) return "Another run is recording into it";
    const char *text = err > 0 ? ::strerrordesc_np(err) : nullptr;
    return text ? text : "Unknown error";
}

std::string failure_line(const char *lead, int err, std::size_t room) {
    const std::string tail = ".";
    std::string line = lead;
    const std::size_t left = room > line.size() + tail.size() ? room - line.size() - tail.size() : 0;
    line += std::string(error_text(err)).substr(0, left);
    return line + tail;
}

std::string shown_name(std::string_view name) {
    // Which bytes a terminal may act on: C0 controls and DEL, C1 controls written in UTF-8,
    // and every byte that is not part of a well-formed UTF-8 character.
    std::string act(name.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool ok = len > 0 && i + len <= name.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        if (ok && len > 2) {
            const unsigned char d = static_cast<unsigned char>(name[i + 1]);
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
        }
        const bool control = ok && (c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0));
        if (!ok) len = 1;
        if (!ok || control) {
            std::fill(act.begin() + std::ptrdiff_t(i), act.begin() + std::ptrdiff_t(i + len), 1);
            any = true;
        }
        i += len;
    }
    if (!any) return std::string(name);

    // Quoted as a shell reads it back: the plain parts in '...', a quote as \', the rest $'...'.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (!act[i]) {
            if (c == '\'') {
                if (quoted) out += '\'';
                quoted = false;
                out += "\\'";
            } else {
                if (!quoted) out += '\'';
                quoted = true;
                out += c;
            }
            ++i;
            continue;
        }
        if (quoted) out += '\'';
        quoted = false;
        out += "$'";
        for (; i < name.size() && act[i]; ++i) {
            static const char named[] = "\a\b\t\n\v\f\r";
            static const char letters[] = "abtnvfr";
            const char *at = name[i] == '\0' ? nullptr : std::strchr(named, name[i]);
            if (at) {
                out += '\\';
                out += letters[at - named];
            } else {
                const unsigned char b = static_cast<unsigned char>(name[i]);
                out += '\\';
                out += char('0' + (b >> 6));
                out += char('0' + (b >> 3 & 7));
                out += char('0' + (b & 7));
            }
        }
        out += '\'';
    }
    if (quoted) out += '\'';
    return out;
}

std::FILE *open_regular_for_reading(const char *name, int &err) {
    err = 0;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    else if (!S_ISREG(st.st_mode)) err = kNotRegularFile;
    return stream_of(fd, "rb", err);
}

std::FILE *create_for_recording(const char *name, int &err) {
    err = take_fault(FileStep::Record);
    if (err) return nullptr;
    // One start of a recording at a time, so that the look at the file and the taking of its
    // lock are one step for every other run.
    DirLock lock({std::string(name)}, LOCK_EX);
    if ((err = lock.err)) return nullptr;
    // Without O_TRUNC: what the name holds is looked at before anything of it is emptied.
    int fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        // O_NOFOLLOW refuses a link with ELOOP; a named pipe without a reader gives ENXIO.
        err = errno == ELOOP ? kSymbolicLink : errno == ENXIO ? kNotRegularFile : errno;
        return nullptr;
    }
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0) err = errno;
        else if (!S_ISREG(st.st_mode)) err = kNotRegularFile;
        // A file that another run holds is its recording.
        else if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) err = kBeingRecorded;
        // A file with other names is left to them: a new file takes this name.
        else if (st.st_nlink > 1) {
            ::close(fd);
            fd = -1;
            if (::unlink(name) != 0) {
                err = errno;
                return nullptr;
            }
        } else if (::ftruncate(fd, 0) != 0) {
            err = errno;
        }
        if (err) {
            ::close(fd);
            return nullptr;
        }
    }
    if (fd < 0) {
        fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = errno == ELOOP || errno == EEXIST ? kSymbolicLink : errno;
            return nullptr;
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    std::FILE *f = stream_of(fd, "wb", err);
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

int append_whole(std::FILE *f, const void *bytes, std::size_t n) {
    const int fd = ::fileno(f);
    if (fd < 0) return EBADF;
    const off_t start = ::lseek(fd, 0, SEEK_END);
    if (start < 0) return errno;
    std::size_t at = std::size_t(start);
    const int err = write_contents(FileStep::Append, fd, static_cast<const char *>(bytes), n, at);
    if (err) ::ftruncate(fd, start);
    return err;
}

int close_stream(std::FILE *f) {
    int err = take_fault(FileStep::Close);
    if (std::fclose(f) != 0 && !err) err = errno;
    return err;
}

bool read_line(std::FILE *f, std::string &line, bool &cut) {
    line.clear();
    cut = false;
    for (int c; (c = std::getc(f)) != EOF;) {
        line.push_back(char(c));
        if (c == '\n') return true;
        if (line.size() == kLongestLine) {
            cut = true;
            return true;
        }
    }
    return !line.empty();
}

void skip_line(std::FILE *f) {
    for (int c; (c = std::getc(f)) != EOF && c != '\n';) {
    }
}

void fail_file_step(FileStep step, int err, std::size_t after) {
    faults[int(step)] = Fault{true, err, after};
}

void clear_file_faults() {
    for (Fault &f : faults) f = Fault{};
}

}  // namespace platform
