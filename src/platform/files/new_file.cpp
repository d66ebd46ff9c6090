// The new file of a save: written beside the file it replaces, under a name of its own, and
// given that file's name in one step once it is whole on disk.
#include "platform/files/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_steps.h"

namespace platform {

using namespace file_detail;

std::string temporary_name(const std::string &name) { return directory_of(name) + "." + base_of(name) + ".tmp"; }

int create_new_file(NewFile &f, const char *name, bool locked) {
    discard_new_file(f);
    f = NewFile{};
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

    // Beside the old file, so that the last step is a rename in one directory.
    if (const int err = open_temporary(FileStep::Create, f.name, locked, 0666, f.temp, f.fd)) {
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
    const int synced = sync_file(f.fd);
    // A file system may report a failed write only at the close (NFS, quotas).
    const int closed = close_step(FileStep::CloseNew, f.fd);
    f.fd = -1;
    return synced ? synced : closed;
}

int place_new_file(NewFile &f) {
    if (f.temp.empty() || f.fd >= 0) return EBADF;
    if (const int err = rename_step(FileStep::Place, f.temp, f.name)) return err;
    clear_unfinished();
    f.temp.clear();
    return sync_directory(f.name);
}

void discard_new_file(NewFile &f) {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (!f.temp.empty()) {
        clear_unfinished();
        ::unlink(f.temp.c_str());
    }
    f.temp.clear();
}

}  // namespace platform
