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

std::FILE *create_for_recording(const char *name, int &err) {
    // One start of a recording at a time, so that the look at the file and the taking of its
    // lock are one step for every other run.
    DirLock lock({std::string(name)}, LOCK_EX);
    if ((err = lock.err)) return nullptr;
    // Without O_TRUNC: what the name holds is looked at before anything of it is emptied.
    int fd = -1;
    const int opened = open_step(FileStep::Record, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, 0, fd);
    if (opened && opened != ENOENT) {
        // O_NOFOLLOW refuses a link with ELOOP; a named pipe without a reader gives ENXIO.
        err = opened == ELOOP ? kSymbolicLink : opened == ENXIO ? kNotRegularFile : opened;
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
