#include "platform/files.h"

#include "platform/file_faults.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/write.h"

namespace platform {

namespace {

// Faults the tests arm, one per step.
struct Fault {
    bool armed = false;
    int err = 0;
    std::size_t after = 0;
};
Fault faults[int(FileStep::Close) + 1];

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

// The directory part of a name, with its slash; empty for a name in the current directory.
std::string directory_of(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Makes a change of names in a directory last; a directory that cannot be synced changes nothing.
void sync_directory(const std::string &name) {
    const std::string dir = directory_of(name);
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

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

// A new file `to` holding a copy of the regular file open as `in`, whose status is st: its
// bytes, its permission bits and, where the system allows, its owner and group; synced. Its
// descriptor stays open for reading in fd. EEXIST when `to` exists.
int copy_to_new(int in, const struct stat &st, const char *to, int &fd) {
    fd = ::open(to, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = copy_contents(in, fd);
    // The owner before the permission bits: a change of owner clears the set-id bits.
    if (!err) take_owner(fd, st);
    if (!err && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (err) {
        ::close(fd);
        fd = -1;
        ::unlink(to);
        return err;
    }
    sync_directory(to);
    return 0;
}

// make_backup, leaving a copy's descriptor open in fd (-1 for another name, or no backup).
int backup_file(const char *name, const char *backup, bool copy, Backup &done, int &fd) {
    done = Backup::None;
    fd = -1;
    if (const int err = take_fault(FileStep::Backup)) return err;
    // Whether there is a file to keep, from its status alone: another name of it needs no
    // permission to read it.
    struct stat st;
    if (::stat(name, &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    struct stat older;
    if (::lstat(backup, &older) == 0) {
        done = Backup::Kept;
        return 0;
    }
    if (!copy) {
        int err = take_fault(FileStep::Link);
        if (!err && ::linkat(AT_FDCWD, name, AT_FDCWD, backup, AT_SYMLINK_FOLLOW) != 0) err = errno;
        if (!err || err == EEXIST) {
            done = err ? Backup::Kept : Backup::Made;
            if (!err) sync_directory(backup);
            return 0;
        }
    }
    // A copy where no other name can be made: of a regular file only, checked on the file opened.
    const int in = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    int err = ::fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? copy_to_new(in, st, backup, fd) : kNotRegularFile;
    ::close(in);
    if (err == EEXIST) {
        done = Backup::Kept;
        return 0;
    }
    if (!err) done = Backup::Made;
    return err;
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

// Writes the bytes over the old file f.name, which stays the same file with all its names, its
// owner and its group. The old contents are safe on disk before any byte of them is written
// over: in the backup, made as a copy (another name would be the very file written over); or,
// where an older backup stays, in the new file's temporary file for the time of the write. A
// write that fails puts the old contents back from there.
int write_in_place(NewFile &f, const char *backup, std::string_view bytes, Backup &done) {
    done = Backup::None;
    const int fd = ::open(f.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegularFile;

    int copy = -1;
    if (!err) err = backup_file(f.name.c_str(), backup, true, done, copy);
    if (!err && done == Backup::Made) {
        discard_new_file(f);
    } else if (!err) {
        err = copy_contents(fd, f.fd);
        if (!err && ::fsync(f.fd) != 0) err = errno;
    }
    const int saved = copy >= 0 ? copy : f.fd;

    // Room for the new contents first, so that a full disk fails before anything is written
    // over. A reservation that fails may have made the file longer: it gets its length back.
    if (!err && off_t(bytes.size()) > st.st_size) {
        err = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (err && ::ftruncate(fd, st.st_size) != 0) err = errno;
    }
    // From here on the old file changes: its copy must outlive a signal that ends the process.
    bool changed = false;
    if (!err) {
        unfinished_set = 0;
        changed = true;
        std::size_t at = 0;
        err = write_contents(FileStep::Write, fd, bytes.data(), bytes.size(), at);
        if (!err && ::ftruncate(fd, off_t(bytes.size())) != 0) err = errno;
        if (!err) err = take_fault(FileStep::Sync);
        if (!err && ::fsync(fd) != 0) err = errno;
    }
    // A failed write puts the old contents back; only then does the copy go.
    bool restored = true;
    if (err && changed) {
        restored = copy_contents(saved, fd) == 0 && ::ftruncate(fd, st.st_size) == 0 && ::fsync(fd) == 0;
    }
    ::close(fd);
    if (copy >= 0) ::close(copy);
    if (err && restored && done == Backup::Made) {
        ::unlink(backup);
        sync_directory(backup);
        done = Backup::None;
    }
    if (!restored && f.fd >= 0) {
        // The temporary file is the only copy of the old contents now: it stays.
        ::close(f.fd);
        f.fd = -1;
        f.temp.clear();
    }
    discard_new_file(f);
    return err;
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

std::FILE *open_for_reading(const char *name) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int err = 0;
    return stream_of(fd, "rb", err);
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

    // A name of its own beside the old file, so that the last step is a rename in one directory.
    const std::string dir = directory_of(f.name);
    const std::string base = f.name.substr(dir.size());
    static unsigned counter = 0;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        f.temp = dir + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
        f.fd = ::open(f.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = f.fd < 0 ? errno : 0;
    }
    if (err) {
        f.temp.clear();
        return err;
    }
    set_unfinished(f.temp);
    // The owner before the permission bits: a change of owner clears the set-id bits.
    if (f.exists) {
        f.owner_kept = take_owner(f.fd, f.old);
        if (::fchmod(f.fd, f.old.st_mode & 07777) != 0) {
            err = errno;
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
    int err = take_fault(FileStep::Sync);
    if (!err && ::fsync(f.fd) != 0) err = errno;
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
    sync_directory(f.name);
    return 0;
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
    int fd = -1;
    const int err = backup_file(name, backup, copy, done, fd);
    if (fd >= 0) ::close(fd);
    return err;
}

SaveOutcome save_file(const char *name, const char *backup, std::string_view bytes) {
    SaveOutcome out;
    NewFile f;
    out.err = create_new_file(f, name);
    out.target = f.name;
    if (!out.err && f.exists && !replacing_keeps_the_old_file(f, backup)) {
        out.in_place = true;
        out.err = write_in_place(f, backup, bytes, out.backup);
        return out;
    }

    // The new file complete on disk, then the old one kept as the backup, then the new one in
    // its place in one step: the name is never missing or part-written.
    if (!out.err) out.err = write_new_file(f, bytes.data(), bytes.size());
    if (!out.err) out.err = sync_new_file(f);
    if (!out.err) out.err = make_backup(f.name.c_str(), backup, out.backup);
    if (!out.err) out.err = place_new_file(f);
    if (out.err) {
        discard_new_file(f);
        if (out.backup == Backup::Made) {
            remove_file(backup);
            out.backup = Backup::None;
        }
    }
    return out;
}

int remove_file(const char *name) { return ::unlink(name) == 0 ? 0 : errno; }

const char *error_text(int err) {
    if (err == kNotRegularFile) return "Not a regular file";
    if (err == kSymbolicLink) return "Is a symbolic link";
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
    // Without O_TRUNC: what the name holds is looked at before anything of it is emptied.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // O_NOFOLLOW refuses a link with ELOOP; a named pipe without a reader gives ENXIO.
        err = errno == ELOOP ? kSymbolicLink : errno == ENXIO ? kNotRegularFile : errno;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode)) err = kNotRegularFile;
    else if (::ftruncate(fd, 0) != 0) err = errno;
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
