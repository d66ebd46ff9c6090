/*
 * Wraps system calls on files so that a failure comes back as an error number and an armed fault
 * can stand in for it. A new file takes shape under a temporary name: open_temporary creates it,
 * set_unfinished notes it for a signal, and name_new_copy sets owner and mode, syncs it and only
 * then gives it its final name. The armed faults, the noted name and the names found in the way
 * are shared by the whole process.
 */
#include "platform/files/file_steps.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>
#include <utility>

#include "platform/files/files.h"
#include "platform/files/write.h"

namespace platform {

namespace {

// Faults the tests arm, one per step.
struct Fault {
    bool armed = false;
    int err = 0;
    std::size_t after = 0;
};
// Indexed by the step's number and sized by Last, so a step added after Move must move Last too.
Fault faults[int(FileStep::Last) + 1];

// The name of the temporary file being written, for a signal handler to remove: fixed storage,
// set while no handler may read it half-written (unfinished_set is 0 meanwhile).
char unfinished[4096];
volatile std::sig_atomic_t unfinished_set = 0;

// The names found in the way of temporary files, for the save to report.
std::vector<std::string> in_the_way;

}  // namespace

namespace file_detail {

void set_unfinished(const std::string &temp) {
    clear_unfinished();
    // A name that does not fit with its closing zero is not noted at all: a cut one could make the
    // handler remove another file.
    if (temp.size() >= sizeof unfinished) return;
    std::memcpy(unfinished, temp.c_str(), temp.size() + 1);
    unfinished_set = 1;
}

void clear_unfinished() { unfinished_set = 0; }

int take_fault(FileStep step) {
    Fault &f = faults[int(step)];
    if (!f.armed) return 0;
    f.armed = false;
    return f.err;
}

int take_counted_fault(FileStep step) {
    Fault &f = faults[int(step)];
    if (!f.armed) return 0;
    // With `after` 2, the first two calls pass and count it down to 0; the third fails and disarms
    // the fault.
    if (f.after > 0) {
        --f.after;
        return 0;
    }
    f.armed = false;
    return f.err;
}

int open_step(FileStep step, const std::string &name, int flags, mode_t mode, int &fd) {
    fd = -1;
    if (const int fault = take_fault(step)) return fault;
    fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
    return fd >= 0 ? 0 : errno;
}

int close_step(FileStep step, int fd) {
    const int err = ::close(fd) == 0 ? 0 : errno;
    // Taken after the real close, so that a fault changes the result but leaves no descriptor
    // open.
    const int fault = take_fault(step);
    return fault ? fault : err;
}

int stat_step(FileStep step, const std::string &name, struct stat &st) {
    if (const int fault = take_fault(step)) return fault;
    return ::stat(name.c_str(), &st) == 0 ? 0 : errno;
}

int close_stream_step(FileStep step, std::FILE *f) {
    // fclose writes out what is still buffered, so a failed write may show only here.
    const int err = std::fclose(f) == 0 ? 0 : errno;
    const int fault = take_fault(step);
    return fault ? fault : err;
}

int rename_step(FileStep step, const std::string &from, const std::string &to) {
    if (const int fault = take_fault(step)) return fault;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int link_step(FileStep step, const std::string &from, const std::string &to) {
    if (const int fault = take_fault(step)) return fault;
    // AT_SYMLINK_FOLLOW links the file that a symbolic link leads to, not the link itself.
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int lock_step(FileStep step, int fd, int how) {
    if (const int fault = take_counted_fault(step)) return fault;
    return ::flock(fd, how) == 0 ? 0 : errno;
}

int open_directory_step(FileStep step, const std::string &dir, int &fd) {
    fd = -1;
    if (const int fault = take_counted_fault(step)) return fault;
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? 0 : errno;
}

int unlink_step(FileStep step, const std::string &name) {
    if (const int fault = take_fault(step)) return fault;
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

int truncate_step(FileStep step, int fd, off_t length) {
    if (const int fault = take_fault(step)) return fault;
    return ::ftruncate(fd, length) == 0 ? 0 : errno;
}

// Keeps the slash, so that directory_of and base_of joined give the name again: "a/b" splits into
// "a/" and "b", and "b" into "" and "b".
std::string directory_of(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string base_of(const std::string &name) { return name.substr(directory_of(name).size()); }

std::string directory_name(const std::string &name) {
    const std::string dir = directory_of(name);
    return dir.empty() ? "." : dir;
}

int open_temporary(FileStep step, const std::string &for_name, bool locked, mode_t mode, std::string &temp, int &fd) {
    // O_EXCL fails with EEXIST on a name that exists, even a symbolic link that leads nowhere, so
    // the descriptor is always that of a newly made file.
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    // The fixed name, under the lock: what a killed run left there goes, what else is there stays.
    if (locked) {
        temp = temporary_name(for_name);
        struct stat st;
        const bool taken = ::lstat(temp.c_str(), &st) == 0;
        if (taken && !S_ISREG(st.st_mode)) {
            note_in_the_way(temp, st.st_mode);
        } else {
            if (taken) ::unlink(temp.c_str());
            const int err = open_step(step, temp, flags, mode, fd);
            // The fixed name is still taken, so the names below are tried; another error would
            // meet them too and is returned at once.
            if (err != EEXIST) return err;
        }
    }
    // A name of its own: the process's number and a count, the next count where it is taken.
    static unsigned made = 0;
    // The count runs on between calls: process 41 saving "d/a" gets "d/.a.41-1.tmp" first, then
    // "d/.a.41-2.tmp".
    for (int tries = 0; tries < 100; ++tries) {
        temp = directory_of(for_name) + "." + base_of(for_name) + "." + std::to_string(::getpid()) + "-" +
               std::to_string(++made) + ".tmp";
        const int err = open_step(step, temp, flags, mode, fd);
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

const char *kind_of(const std::string &name, mode_t type) {
    struct stat to;
    if (S_ISLNK(type)) return ::stat(name.c_str(), &to) == 0 ? "a symbolic link" : "a symbolic link that leads nowhere";
    return S_ISDIR(type)    ? "a directory"
           : S_ISFIFO(type) ? "a named pipe"
           : S_ISSOCK(type) ? "a socket"
           : S_ISREG(type)  ? "a file"
                            : "a device";
}

void note_in_the_way(const std::string &name, mode_t type) { in_the_way.push_back(name + " (" + kind_of(name, type) + ")"); }

// Leaves the list empty, so that each name is handed out once.
std::vector<std::string> take_in_the_way() { return std::exchange(in_the_way, {}); }

int sync_file(int fd) {
    if (const int err = take_counted_fault(FileStep::Sync)) return err;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int sync_directory(const std::string &name) {
    if (const int err = take_counted_fault(FileStep::SyncDir)) return err;
    int fd;
    if (const int err = open_directory_step(FileStep::OpenDir, directory_name(name), fd)) return err;
    // EINVAL means that the file system cannot sync a directory, which counts as done. The error
    // is read before the close, which could change errno.
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

// `at` is both the offset to write to and the count of bytes written so far; it moves on only
// after a write that succeeded.
int write_contents(FileStep step, int fd, const char *p, std::size_t n, std::size_t &at) {
    const Fault &fault = faults[int(step)];
    if (fault.armed && at + n > fault.after) {
        // With `after` 10, `at` 8 and 5 bytes to write, 2 bytes reach the file, `at` becomes 10
        // and the fault fires.
        const std::size_t part = fault.after > at ? fault.after - at : 0;
        if (const int err = write_all_at(fd, p, part, off_t(at))) return err;
        at += part;
        return take_fault(step);
    }
    if (const int err = write_all_at(fd, p, n, off_t(at))) return err;
    at += n;
    return 0;
}

int copy_contents(int in, int out) {
    char buf[8192];
    off_t off = 0;
    for (;;) {
        // Reading at an offset of its own leaves the position of `in` where it was, and starts at
        // byte 0 wherever that is.
        const ssize_t n = ::pread(in, buf, sizeof buf, off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int err = write_all_at(out, buf, std::size_t(n), off)) return err;
        off += n;
    }
}

bool read_all(int fd, std::string &bytes, std::size_t most) {
    bytes.clear();
    char buf[8192];
    for (off_t off = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // Checked before the append, so `bytes` never grows past `most`; a file of exactly `most`
        // bytes is still read whole.
        if (bytes.size() + std::size_t(n) > most) return false;
        bytes.append(buf, std::size_t(n));
        off += n;
    }
}

bool contents_of(const std::string &name, std::string &bytes) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a named pipe, which the
    // S_ISREG test then turns away.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, bytes, kLargestSnapshot);
    ::close(fd);
    return ok;
}

bool take_owner(int fd, const struct stat &st) {
    struct stat own;
    if (::fstat(fd, &own) != 0) return false;
    // An id of -1 tells fchown to leave that one alone, so only what differs is asked for.
    const uid_t uid = own.st_uid == st.st_uid ? uid_t(-1) : st.st_uid;
    const gid_t gid = own.st_gid == st.st_gid ? gid_t(-1) : st.st_gid;
    if (uid == uid_t(-1) && gid == gid_t(-1)) return true;
    if (::fchown(fd, uid, gid) == 0) return true;
    // The owner refused, the group alone, so that a copy keeps at least that. Whether the system
    // gives it changes nothing: the owner is not kept either way.
    if (uid != uid_t(-1) && gid != gid_t(-1)) std::ignore = ::fchown(fd, uid_t(-1), gid);
    return false;
}

int link_or_move(const std::string &from, const std::string &to, bool locked) {
    int err = take_fault(FileStep::Name);
    if (!err) err = ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    // Only these two errors mean that links cannot be made here. Any other, such as EEXIST for a
    // name already taken, is the answer itself.
    if (err != EPERM && err != EOPNOTSUPP) return err;
    // No links: a move that refuses a name already taken, in one step.
    err = take_fault(FileStep::Move);
    if (!err) err = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (err != EINVAL && err != ENOSYS) return err;
    // Nor such a move: a look, then a rename, which only the lock keeps another run out of.
    if (!locked) return kNoLock;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Takes over `fd` and the temporary file, and closes and removes them whatever happens. `err` is
// the result of filling the copy: when it is not 0, the steps up to the naming are skipped and it
// is returned.
int name_new_copy(int fd, const std::string &temp, const struct stat &st, mode_t bits, const std::string &to, bool locked,
                  int err) {
    // The owner before the permission bits: a change of owner clears the set-id bits.
    if (!err) take_owner(fd, st);
    // `bits` also strips the file type: mode 0100644 with 07777 gives 0644.
    if (!err && ::fchmod(fd, st.st_mode & bits) != 0) err = errno;
    if (!err) err = sync_file(fd);
    const int closed = close_step(FileStep::CloseNew, fd);
    if (!err) err = closed;
    if (!err) err = link_or_move(temp, to, locked);
    // The temporary name goes: after the link the copy has its own, after a failure it is gone.
    clear_unfinished();
    ::unlink(temp.c_str());
    if (!err) {
        err = sync_directory(to);
        // Without the directory's sync the new name may not outlast a crash, so it is taken back
        // and a failure leaves no copy.
        if (err) ::unlink(to.c_str());
    }
    return err;
}

int copy_to_new(int in, const struct stat &st, const std::string &to, bool locked) {
    std::string temp;
    int fd = -1;
    // Mode 0600 keeps other users from opening the copy before name_new_copy gives it the old
    // file's mode.
    if (const int err = open_temporary(FileStep::Create, to, locked, 0600, temp, fd)) return err;
    set_unfinished(temp);
    return name_new_copy(fd, temp, st, 07777, to, locked, copy_contents(in, fd));
}

// The stream takes over `fd`; when `err` is already set or fdopen fails, `fd` is closed here and
// the result is null, with the reason in `err`.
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

}  // namespace file_detail

int follow_links(const char *name, std::string &target) {
    target = name;
    // As many links as the system itself follows before it calls a chain a loop.
    for (int links = 0;; ++links) {
        struct stat st;
        // A name that does not exist is no error: `target` is then where a new file would be made.
        if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (links == 40) return ELOOP;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), to, sizeof to);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        // readlink cuts a long target without saying so, so a full buffer may hold only part of
        // it.
        if (std::size_t(n) == sizeof to) return ENAMETOOLONG;
        // A relative target counts from the link's own directory: "d/a" leading to "b" gives
        // "d/b".
        target = to[0] == '/' ? std::string(to, std::size_t(n))
                              : file_detail::directory_of(target) + std::string(to, std::size_t(n));
    }
}

void remove_unfinished_file() {
    // Only a flag, a fixed buffer and unlink, all of which a signal handler may use.
    if (unfinished_set) ::unlink(unfinished);
}

// Replaces a fault already armed for the step, along with what was left of its count.
void fail_file_step(FileStep step, int err, std::size_t after) { faults[int(step)] = Fault{true, err, after}; }

void clear_file_faults() {
    for (Fault &f : faults) f = Fault{};
}

}  // namespace platform
