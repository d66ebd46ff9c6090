#include "platform/files/backups.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "platform/files/file_steps.h"

namespace platform {

namespace file_detail {

int backup_file(const std::string &name, const char *backup, bool copy, Backup &done, bool locked) {
    done = Backup::None;
    // Whether there is a file to keep, from its status alone: another name of it needs no
    // permission to read it.
    struct stat st;
    if (const int err = stat_step(FileStep::Backup, name, st)) return err == ENOENT ? 0 : err;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    // A backup name that leads to the file itself keeps nothing: it is never written through.
    if (backup_is_the_file(backup, st, copy)) {
        done = Backup::Itself;
        return 0;
    }
    struct stat older;
    if (::lstat(backup, &older) == 0) {
        done = Backup::Kept;
        return 0;
    }
    if (!copy) {
        int err = link_step(FileStep::Link, name, backup);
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
    int err = ::fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? copy_to_new(in, st, backup, locked) : kNotRegularFile;
    ::close(in);
    if (err == EEXIST) {
        done = Backup::Kept;
        return 0;
    }
    if (!err) done = Backup::Made;
    return err;
}

bool backup_is_the_file(const char *backup, const struct stat &st, bool in_place) {
    struct stat there;
    if (::stat(backup, &there) != 0 || there.st_dev != st.st_dev || there.st_ino != st.st_ino) return false;
    if (in_place) return true;
    // Another name of the file itself keeps the old file once the new one takes its place.
    return ::lstat(backup, &there) != 0 || S_ISLNK(there.st_mode);
}

long highest_numbered(const std::string &stem) {
    DIR *d = ::opendir(directory_name(stem).c_str());
    if (!d) return 0;
    const std::string lead = base_of(stem) + ".~";
    long highest = 0;
    while (const dirent *e = ::readdir(d)) {
        const std::string_view entry = e->d_name;
        if (entry.size() <= lead.size() + 1 || entry.substr(0, lead.size()) != lead || entry.back() != '~') continue;
        const std::string_view digits = entry.substr(lead.size(), entry.size() - lead.size() - 1);
        // Only a number as written: no sign, no leading zero, no more digits than the highest.
        if (digits.size() > 5 || digits[0] == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        highest = std::max(highest, std::stol(std::string(digits)));
    }
    ::closedir(d);
    return highest;
}

int keep_numbered(const std::string &file, int in, const struct stat &st, const std::string &stem, bool copy,
                  std::string &made, bool locked) {
    // One more than the highest number there, so that the newest has the highest; a name taken
    // meanwhile moves it on.
    for (long n = highest_numbered(stem) + 1; n <= kHighestNumbered; ++n) {
        const std::string to = stem + ".~" + std::to_string(n) + "~";
        struct stat there;
        if (::lstat(to.c_str(), &there) == 0) continue;
        if (!copy) {
            int err = link_step(FileStep::Link, file, to);
            if (err == EEXIST) continue;
            if (!err) {
                err = sync_directory(to);
                if (err) ::unlink(to.c_str());
                else made = to;
                return err;
            }
        }
        if (in < 0) return EACCES;
        const int err = copy_to_new(in, st, to, locked);
        if (err == EEXIST) continue;
        if (!err) made = to;
        return err;
    }
    return kNoNumberLeft;
}

bool holds_unread_bytes(const NewFile &f, const char *backup, bool in_place, std::string_view bytes,
                        const std::string *read) {
    struct stat b;
    if (::lstat(backup, &b) != 0) return false;  // the backup will be made of them
    std::string now;
    if (!contents_of(f.name, now)) return true;
    if (now == bytes) return false;
    // A backup name that leads to the file keeps nothing, even of what the caller read.
    if (backup_is_the_file(backup, f.old, in_place)) return true;
    if (read && now == *read) return false;
    std::string kept;
    return !(contents_of(backup, kept) && kept == now);
}

void drop_backups_made(const char *backup, SaveOutcome &out) {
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

}  // namespace file_detail

int make_backup(const char *name, const char *backup, Backup &done, bool copy) {
    return file_detail::backup_file(name, backup, copy, done, true);
}

}  // namespace platform
