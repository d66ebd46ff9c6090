#include "platform/files/line_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/dir_lock.h"
#include "platform/files/file_steps.h"

namespace platform {

using namespace file_detail;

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

namespace {

// The lock of a file being recorded, taken without waiting: kBeingRecorded where another run
// holds it, the system's error where none can be had (no file is recorded then, for a second
// run could not be kept out).
int lock_recording(int fd) {
    const int err = lock_step(FileStep::Lock, fd, LOCK_EX | LOCK_NB);
    return err == EWOULDBLOCK ? kBeingRecorded : err;
}

// What the name holds, opened for writing without emptying it or waiting: fd -1 when nothing.
int open_existing(const char *name, int &fd) {
    const int err = open_step(FileStep::Record, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, 0, fd);
    // O_NOFOLLOW refuses a link with ELOOP; a named pipe without a reader gives ENXIO.
    if (err == ENOENT) return 0;
    return err == ELOOP ? kSymbolicLink : err == ENXIO ? kNotRegularFile : err;
}

// The file the name holds, made the recording's: a regular file that no other run records
// into, emptied once its lock is held. One with other names is left to them, and the name
// goes, for a new file to take it (fd -1 then).
int take_existing(const char *name, int &fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    if (const int err = lock_recording(fd)) return err;
    if (st.st_nlink > 1) {
        ::close(fd);
        fd = -1;
        return ::unlink(name) == 0 ? 0 : errno;
    }
    return ::ftruncate(fd, 0) == 0 ? 0 : errno;
}

// A new file under the name, and its lock. A name taken meanwhile is another run's recording.
int create_fresh(const char *name, int &fd) {
    fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? kBeingRecorded : errno == ELOOP ? kSymbolicLink : errno;
    return lock_recording(fd);
}

}  // namespace

std::FILE *create_for_recording(const char *name, int &err) {
    // One start of a recording at a time, so that the look at the file and the taking of its
    // lock are one step for every other run; where the directory cannot be locked, the file's
    // own lock, taken before anything is emptied, still keeps a second recording out.
    DirLock lock({std::string(name)}, LOCK_EX);
    if ((err = lock.err)) return nullptr;
    // What the name holds is looked at before anything of it is emptied.
    int fd = -1;
    err = open_existing(name, fd);
    if (!err && fd >= 0) err = take_existing(name, fd);
    // No file, or one left to its other names: a new one.
    if (!err && fd < 0) err = create_fresh(name, fd);
    if (err) {
        if (fd >= 0) ::close(fd);
        return nullptr;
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
    if (!err) return 0;
    // Where the write is not taken back, the file ends in a part of a line, which playback would
    // read as a key: that error is the one to report.
    if (const int cut = truncate_step(FileStep::TakeBack, fd, start)) return cut;
    return err;
}

int close_stream(std::FILE *f) { return close_stream_step(FileStep::Close, f); }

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
    for (int c; (c = std::getc(f)) != EOF && c != '\n';) {}
}

}  // namespace platform
