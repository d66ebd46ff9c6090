#include "platform/files/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/backups.h"
#include "platform/files/crc32c.h"
#include "platform/files/dir_lock.h"
#include "platform/files/file_steps.h"
#include "platform/files/write.h"

namespace platform {

namespace file_detail {

namespace {

const char kMagic[8] = {'V', 'E', 'G', 'U', 'J', 'R', 'N', 'L'};

void put32(std::string &s, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
}
void put64(std::string &s, std::size_t at, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) s[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
}
std::uint32_t get32(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | std::uint8_t(s[at + std::size_t(k)]);
    return v;
}
std::uint64_t get64(std::string_view s, std::size_t at) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | std::uint8_t(s[at + std::size_t(k)]);
    return v;
}

// ---- The start's look at the journal

// The longest journal read: the header and the largest file written in place.
constexpr std::size_t kLargestJournal = kJournalHeader + kLargestSnapshot;

// What the file holds now, judged against a whole journal: whose it is, and which contents.
Recovery::Found judge(const JournalRead &j, bool exists, const struct stat &ts, bool read, const std::string &now,
                      const char *&why) {
    if (!exists) {
        why = "the file it belongs to is gone";
        return Recovery::Found::Unproven;
    }
    if (ts.st_dev != dev_t(j.h.dev) || ts.st_ino != ino_t(j.h.ino)) {
        why = "it belongs to another file";
        return Recovery::Found::Unproven;
    }
    if (j.h.done) return Recovery::Found::Finished;
    if (!read) return Recovery::Found::Restored;
    if (now.size() == j.h.new_size && crc32c(now) == j.h.new_crc) return Recovery::Found::Finished;
    if (now == j.old) return Recovery::Found::Unchanged;
    return Recovery::Found::Restored;
}

// Moves the journal aside, under the next numbered name beside it: another name of it, then its
// own removed.
int move_aside(const std::string &journal, Recovery &r) {
    // Another name of it needs no permission to read it; a copy, where no link can be made, does.
    const int in = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st = {};
    const int err = in >= 0 && ::fstat(in, &st) != 0 ? errno : keep_numbered(journal, in, st, journal, false, r.aside, true);
    if (in >= 0) ::close(in);
    if (err) return err;
    if (::unlink(journal.c_str()) != 0) return errno;
    return sync_directory(journal);
}

// Marks the journal done in place and syncs it: no start puts it back then.
int mark_done(const std::string &journal, JournalHeader h) {
    h.done = true;
    const int fd = ::open(journal.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const std::string head = journal_header(h);
    int err = write_all_at(fd, head.data(), head.size(), 0);
    if (!err) err = sync_file(fd);
    ::close(fd);
    return err;
}

// Removes a journal that has done its work; where it cannot be removed, marks it done instead.
void remove_journal(const std::string &journal, const JournalHeader &h, Recovery &r) {
    if (::unlink(journal.c_str()) == 0) {
        sync_directory(journal);
        return;
    }
    r.err = errno;
    r.marked = h.done || mark_done(journal, h) == 0;
}

// Puts the old contents back into the file `target` in place, once what it held is kept as a
// numbered backup beside it; the journal goes only once the file is synced, so that a restore
// cut short is done again.
int restore(const std::string &target, const std::string &journal, const JournalRead &j, Recovery &r) {
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegularFile;
    if (!err) err = keep_numbered(target, fd, st, target, true, r.kept, true);
    if (!err) err = write_all_at(fd, j.old.data(), j.old.size(), 0);
    if (!err && ::ftruncate(fd, off_t(j.old.size())) != 0) err = errno;
    if (!err) err = sync_file(fd);
    ::close(fd);
    if (err) return err;
    if (::unlink(journal.c_str()) != 0) return errno;
    return sync_directory(journal);
}

// Judges what lies under the journal's name of `target`, and with `look` false deals with it.
void deal_with_journal(const std::string &target, bool look, Recovery &r) {
    const std::string journal = journal_name(target);
    struct stat js;
    if (::lstat(journal.c_str(), &js) != 0) return;
    r.journal = journal;
    // Something else under its name is left as it is.
    if (!S_ISREG(js.st_mode)) {
        r.found = Recovery::Found::InTheWay;
        r.why = kind_of(journal, js.st_mode);
        return;
    }
    // The journal's bytes, and what they prove.
    std::string bytes;
    const int in = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool whole = in >= 0 && read_all(in, bytes, kLargestJournal);
    if (in >= 0) ::close(in);
    const JournalRead j = in < 0   ? JournalRead{"it cannot be read", {}, {}}
                          : !whole ? JournalRead{"it cannot be read whole", {}, {}}
                                   : read_journal(bytes);
    // The file it names, and what it holds.
    struct stat ts;
    const bool exists = ::lstat(target.c_str(), &ts) == 0;
    std::string now;
    const bool read = exists && S_ISREG(ts.st_mode) && contents_of(target, now);
    r.why = j.fault;
    r.found = j.fault ? Recovery::Found::Unproven : judge(j, exists, ts, read, now, r.why);
    if (look) return;
    switch (r.found) {
    case Recovery::Found::Unproven: r.err = move_aside(journal, r); break;
    case Recovery::Found::Finished:
    case Recovery::Found::Unchanged: remove_journal(journal, j.h, r); break;
    case Recovery::Found::Restored: r.err = restore(target, journal, j, r); break;
    default: break;
    }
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

// Removes from the directory of `name` every temporary file of the files named `bases`; with
// `look`, lists them in `found` instead.
void remove_leftovers(const std::string &name, std::initializer_list<std::string> bases, bool look,
                      std::vector<std::string> &found) {
    DIR *d = ::opendir(directory_name(name).c_str());
    if (!d) return;
    bool removed = false;
    while (const dirent *e = ::readdir(d)) {
        for (const std::string &base : bases) {
            if (!leftover_of(e->d_name, base)) continue;
            const std::string path = directory_of(name) + e->d_name;
            // Only a file a save wrote goes: anything else under such a name is in the way, and
            // stays.
            struct stat st;
            if (look) {
                if (std::find(found.begin(), found.end(), path) == found.end()) found.push_back(path);
            } else if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
                removed = ::unlinkat(::dirfd(d), e->d_name, 0) == 0 || removed;
            }
            break;
        }
    }
    ::closedir(d);
    if (removed) sync_directory(name);
}

// ---- The write in place, step by step

// The old file as it is written over: open, its status, its old contents, and its journal.
struct InPlace {
    int fd = -1;
    struct stat st = {};
    std::string old;
    std::string journal;
    JournalHeader h;
    bool journaled = false;  // the journal is whole on disk under its name
    bool changed = false;    // a byte of the file may have been written over
};

// The old file opened for writing over, in place of the new file it was not to be; its old
// contents read whole, for its journal.
int open_old_file(NewFile &f, InPlace &p) {
    p.fd = ::open(f.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int err = p.fd < 0 ? errno : 0;
    discard_new_file(f);
    if (err) return err;
    if (::fstat(p.fd, &p.st) != 0) return errno;
    if (!S_ISREG(p.st.st_mode)) return kNotRegularFile;
    if (p.st.st_size > off_t(kLargestSnapshot)) return EFBIG;
    return read_all(p.fd, p.old, kLargestSnapshot) ? 0 : EIO;
}

// The journal written under its temporary name, synced, and given its own; the name synced.
// Something under its name already is in the way (the start left it there): EEXIST.
int write_journal(const InPlace &p) {
    std::string temp;
    int fd = -1;
    if (const int err = open_temporary(FileStep::Create, p.journal, true, 0600, temp, fd)) return err;
    set_unfinished(temp);
    const std::string bytes = journal_bytes(p.h, p.old);
    return name_new_copy(fd, temp, p.st, 0777, p.journal, true, write_all_at(fd, bytes.data(), bytes.size(), 0));
}

// The old contents kept before any byte is written over: the numbered backup, the backup, the
// journal, each whole and synced under its own name.
int keep_old_contents(const NewFile &f, InPlace &p, const char *name, const char *backup, bool numbered, SaveOutcome &out) {
    if (numbered) {
        if (const int err = keep_numbered(f.name, p.fd, p.st, name, true, out.numbered, true)) return err;
    }
    if (const int err = backup_file(f.name, backup, true, out.backup, true)) return err;
    const int err = write_journal(p);
    p.journaled = err == 0;
    return err;
}

// Room for the new contents first, so that a full disk fails before anything is written over
// (a reservation that fails may have made the file longer: it gets its length back); then the
// new contents, their length, and their sync.
int write_new_contents(InPlace &p, std::string_view bytes) {
    if (off_t(bytes.size()) > p.st.st_size) {
        if (const int err = ::posix_fallocate(p.fd, 0, off_t(bytes.size()))) {
            return ::ftruncate(p.fd, p.st.st_size) != 0 ? errno : err;
        }
    }
    p.changed = true;
    std::size_t at = 0;
    if (const int err = write_contents(FileStep::Write, p.fd, bytes.data(), bytes.size(), at)) return err;
    if (::ftruncate(p.fd, off_t(bytes.size())) != 0) return errno;
    return sync_file(p.fd);
}

// A failed write: the old contents put back and synced, then the journal goes; where they
// cannot be put back, the journal stays as their only whole copy, for the next start.
void take_back(InPlace &p, const char *backup, SaveOutcome &out) {
    if (p.changed) {
        int err = write_all_at(p.fd, p.old.data(), p.old.size(), 0);
        if (!err && ::ftruncate(p.fd, off_t(p.old.size())) != 0) err = errno;
        if (!err) err = sync_file(p.fd);
        if (err) {
            out.journal = p.journal;
            return;
        }
    }
    if (p.journaled) {
        ::unlink(p.journal.c_str());
        sync_directory(p.journal);
    }
    drop_backups_made(backup, out);
}

// Done: the journal goes. Where it cannot be removed, it is marked done and synced, so that no
// start puts it back; even unmarked, the new contents synced in the file keep any start from
// putting it back. A removal that a power cut undoes brings back a journal that the new
// contents in the file likewise make go.
void finish(const InPlace &p, SaveOutcome &out) {
    const int err = unlink_step(FileStep::RemoveJournal, p.journal);
    if (!err) {
        sync_directory(p.journal);
        return;
    }
    out.journal_stays = err;
    out.journal_marked = mark_done(p.journal, p.h) == 0;
}

}  // namespace

std::string journal_header(const JournalHeader &h) {
    std::string s(kJournalHeader, '\0');
    std::memcpy(s.data(), kMagic, sizeof kMagic);
    put32(s, 8, kJournalVersion);
    put32(s, 12, h.done ? 1 : 0);
    put64(s, 16, h.dev);
    put64(s, 24, h.ino);
    put64(s, 32, h.old_size);
    put64(s, 40, h.new_size);
    put32(s, 48, h.old_crc);
    put32(s, 52, h.new_crc);
    put32(s, 56, crc32c(std::string_view(s).substr(0, 56)));
    return s;
}

std::string journal_bytes(const JournalHeader &h, std::string_view old) { return journal_header(h) + std::string(old); }

JournalRead read_journal(std::string_view bytes) {
    JournalRead j;
    if (bytes.empty()) j.fault = "it is empty";
    else if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        j.fault = "it is not in the form of a journal";
    else if (bytes.size() < kJournalHeader) j.fault = "it is cut short";
    else if (get32(bytes, 8) != kJournalVersion) j.fault = "it is of an unknown version";
    else if (get32(bytes, 56) != crc32c(bytes.substr(0, 56)) || get32(bytes, 12) > 1 || get32(bytes, 60) != 0)
        j.fault = "its header is damaged";
    if (j.fault) return j;
    j.h.done = get32(bytes, 12) == 1;
    j.h.dev = get64(bytes, 16);
    j.h.ino = get64(bytes, 24);
    j.h.old_size = get64(bytes, 32);
    j.h.new_size = get64(bytes, 40);
    j.h.old_crc = get32(bytes, 48);
    j.h.new_crc = get32(bytes, 52);
    j.old = bytes.substr(kJournalHeader);
    if (j.old.size() != j.h.old_size) j.fault = "it is cut short";
    else if (crc32c(j.old) != j.h.old_crc) j.fault = "the old contents in it are damaged";
    return j;
}

JournalHeader header_for(const struct stat &st, std::string_view old, std::string_view bytes) {
    JournalHeader h;
    h.dev = std::uint64_t(st.st_dev);
    h.ino = std::uint64_t(st.st_ino);
    h.old_size = old.size();
    h.new_size = bytes.size();
    h.old_crc = crc32c(old);
    h.new_crc = crc32c(bytes);
    return h;
}

Recovery recover_locked(const std::string &target, const char *name, const char *backup, bool look) {
    Recovery r;
    r.looked = look;
    deal_with_journal(target, look, r);
    remove_leftovers(target, {base_of(target), base_of(journal_name(target))}, look, r.leftovers);
    remove_leftovers(backup, {base_of(backup), base_of(name)}, look, r.leftovers);
    return r;
}

void write_in_place(NewFile &f, const char *name, const char *backup, std::string_view bytes, bool numbered,
                    SaveOutcome &out) {
    InPlace p;
    p.journal = journal_name(f.name);
    out.err = open_old_file(f, p);
    if (!out.err) {
        p.h = header_for(p.st, p.old, bytes);
        out.err = keep_old_contents(f, p, name, backup, numbered, out);
    }
    if (!out.err) out.err = write_new_contents(p, bytes);
    if (out.err) take_back(p, backup, out);
    else finish(p, out);
    if (p.fd >= 0) ::close(p.fd);
}

}  // namespace file_detail

using namespace file_detail;

std::string journal_name(const std::string &name) { return name + "-journal"; }

Recovery recover_file(const char *name, const char *backup) {
    std::string target;
    if (follow_links(name, target) != 0) return {};
    DirLock lock({target, std::string(backup), std::string(name)}, LOCK_EX);
    // A wait for the lock given up: nothing looked at, and the wait's end kept for the start.
    if (lock.err) {
        Recovery r;
        r.err = lock.err;
        return r;
    }
    // Without the lock nothing is changed: another run may be writing in place. What a start
    // under the lock would do is left undone, for want of the lock.
    if (lock.unheld) {
        Recovery r = recover_locked(target, name, backup, true);
        r.looked = false;
        r.leftovers.clear();
        if (r.found != Recovery::Found::Nothing && r.found != Recovery::Found::InTheWay) r.err = kNoLock;
        return r;
    }
    return recover_locked(target, name, backup);
}

Recovery inspect_file(const char *name, const char *backup) {
    std::string target;
    if (follow_links(name, target) != 0) return {};
    DirLock lock({target, std::string(backup), std::string(name)}, LOCK_SH);
    return recover_locked(target, name, backup, true);
}

}  // namespace platform
