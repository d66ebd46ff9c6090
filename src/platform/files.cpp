#include "platform/files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Faults the tests arm, one per step.
struct Fault {
    bool armed = false;
    int err = 0;
    std::size_t after = 0;
};
Fault faults[8];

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

// Writes all n bytes to fd.
int write_all(int fd, const char *p, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        if (done == 0) return EIO;
        p += done;
        n -= std::size_t(done);
    }
    return 0;
}

// Copies the open file in to a new file `backup`, with the permission bits perm.
int copy_file(int in, const char *backup, mode_t perm, bool &made) {
    const int out = ::open(backup, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return errno == EEXIST ? 0 : errno;
    int err = 0;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        err = write_all(out, buf, std::size_t(n));
        if (err) break;
    }
    if (!err && ::fchmod(out, perm) != 0) err = errno;
    if (!err && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && !err) err = errno;
    if (err) {
        ::unlink(backup);
        return err;
    }
    made = true;
    return 0;
}

}  // namespace

std::FILE *open_for_reading(const char *name) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE *f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

int create_new_file(NewFile &f, const char *name) {
    discard_new_file(f);
    f.name = name;
    f.written = 0;
    f.perm = -1;
    if (const int err = take_fault(FileStep::Create)) return err;
    struct stat st;
    if (::stat(name, &st) == 0 && S_ISREG(st.st_mode)) f.perm = int(st.st_mode & 07777);

    // A name of its own beside the old file, so that the last step is a rename in one directory.
    const std::string dir = directory_of(f.name);
    const std::string base = f.name.substr(dir.size());
    static unsigned counter = 0;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        f.temp = dir + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
        f.fd = ::open(f.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = f.fd < 0 ? errno : 0;
    }
    if (err) {
        f.temp.clear();
        return err;
    }
    set_unfinished(f.temp);
    if (f.perm >= 0 && ::fchmod(f.fd, mode_t(f.perm)) != 0) {
        err = errno;
        discard_new_file(f);
        return err;
    }
    return 0;
}

int write_new_file(NewFile &f, const void *bytes, std::size_t n) {
    if (f.fd < 0) return EBADF;
    const char *p = static_cast<const char *>(bytes);
    Fault &fault = faults[int(FileStep::Write)];
    if (fault.armed && f.written + n > fault.after) {
        const std::size_t part = fault.after > f.written ? fault.after - f.written : 0;
        if (const int err = write_all(f.fd, p, part)) return err;
        f.written += part;
        return take_fault(FileStep::Write);
    }
    if (const int err = write_all(f.fd, p, n)) return err;
    f.written += n;
    return 0;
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

int make_backup(const char *name, const char *backup, bool &made) {
    made = false;
    if (const int err = take_fault(FileStep::Backup)) return err;
    const int in = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return 0;  // nothing to keep
    int err = 0;
    if (::link(name, backup) == 0) {
        made = true;
    } else if (errno != EEXIST) {
        struct stat st;
        err = ::fstat(in, &st) != 0 ? errno : copy_file(in, backup, st.st_mode & 07777, made);
    }
    ::close(in);
    if (made) sync_directory(backup);
    return err;
}

int remove_file(const char *name) { return ::unlink(name) == 0 ? 0 : errno; }

const char *error_text(int err) {
    if (err == kNotRegularFile) return "Not a regular file";
    if (err == kSymbolicLink) return "Is a symbolic link";
    const char *text = ::strerrordesc_np(err);
    return text ? text : "Unknown error";
}

std::string failure_line(const char *lead, int err, std::size_t room) {
    const std::string tail = ".";
    std::string line = lead;
    const std::size_t left = room > line.size() + tail.size() ? room - line.size() - tail.size() : 0;
    line += std::string(error_text(err)).substr(0, left);
    return line + tail;
}

namespace {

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
    const char *p = static_cast<const char *>(bytes);
    int err = 0;
    Fault &fault = faults[int(FileStep::Append)];
    const std::size_t size = start > 0 ? std::size_t(start) : 0;
    if (fault.armed && size + n > fault.after) {
        // The bytes up to the fault's size reach the file, as on a disk that fills up midway.
        err = write_all(fd, p, fault.after > size ? fault.after - size : 0);
        if (!err) err = take_fault(FileStep::Append);
    } else {
        err = write_all(fd, p, n);
    }
    if (err && start >= 0 && ::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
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
