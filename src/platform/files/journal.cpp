#include "platform/files/journal.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/backups.h"
#include "platform/files/dir_lock.h"
#include "platform/files/file_steps.h"

namespace platform {

namespace file_detail {

namespace {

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
// ".base.tmp", ".base.~N~.tmp" (the copy of a numbered backup), or either with a name of its
// own, ".base.PID-N.tmp" or ".base.~N~.PID-N.tmp" (made without the lock, or beside something
// in the way of the fixed name).
bool leftover_of(std::string_view entry, std::string_view base) {
    const std::string_view tmp = ".tmp";
    if (entry.size() < base.size() + 1 + tmp.size() || entry[0] != '.' || entry.substr(1, base.size()) != base ||
        entry.substr(entry.size() - tmp.size()) != tmp)
        return false;
    std::string_view mid = entry.substr(1 + base.size(), entry.size() - 1 - base.size() - tmp.size());
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A numbered backup's number first, then a name of its own.
    if (mid.size() > 3 && mid.substr(0, 2) == ".~") {
        const std::size_t end = mid.find('~', 2);
        if (end == std::string_view::npos || !digits(mid.substr(2, end - 2))) return false;
        mid.remove_prefix(end + 1);
    }
    if (mid.empty()) return true;
    const std::size_t dash = mid.find('-');
    return mid[0] == '.' && dash != std::string_view::npos && digits(mid.substr(1, dash - 1)) &&
           digits(mid.substr(dash + 1));
}

// Removes from the directory of `name` every temporary file of the files named `bases`.
void remove_leftovers(const std::string &name, std::initializer_list<std::string> bases) {
    DIR *d = ::opendir(directory_name(name).c_str());
    if (!d) return;
    bool removed = false;
    while (const dirent *e = ::readdir(d)) {
        for (const std::string &base : bases) {
            if (!leftover_of(e->d_name, base)) continue;
            // Only a file a save wrote: anything else under such a name is in the way, and stays.
            struct stat st;
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                removed = ::unlinkat(::dirfd(d), e->d_name, 0) == 0 || removed;
            break;
        }
    }
    ::closedir(d);
    if (removed) sync_directory(name);
}

}  // namespace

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
    if (!err && numbered) err = keep_numbered(f.name, fd, st, name, true, out.numbered, true);
    if (!err) err = backup_file(f.name, backup, true, out.backup, true);
    const std::string journal = journal_name(f.name);
    bool journaled = false;
    if (!err) {
        err = copy_to_new(fd, st, journal, true);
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
    if (err && changed) journaled = restore_from_journal(journal, f.name) != 0;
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
    drop_backups_made(backup, out);
}

}  // namespace file_detail

using namespace file_detail;

std::string journal_name(const std::string &name) { return name + "-journal"; }

Recovery recover_file(const char *name, const char *backup) {
    std::string target;
    if (follow_links(name, target) != 0) return {};
    DirLock lock({target, std::string(backup), std::string(name)}, LOCK_EX);
    if (lock.err) return {};
    // Without the lock a journal is not put back: another run may be writing in place.
    if (lock.unheld) {
        Recovery r;
        struct stat st;
        if (::lstat(journal_name(target).c_str(), &st) == 0) r = Recovery{journal_name(target), kNoLock};
        return r;
    }
    return recover_locked(target, name, backup);
}

}  // namespace platform
