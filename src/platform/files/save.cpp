// The save of a file that must not be lost, from the steps and parts the file layer has for it.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/backups.h"
#include "platform/files/dir_lock.h"
#include "platform/files/file_steps.h"
#include "platform/files/files.h"
#include "platform/files/journal.h"

namespace platform {

using namespace file_detail;

namespace {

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

// What a save that did not finish left is put right first: its journal holds the old contents.
// One that cannot be put back fails the save, for the file holds neither contents whole. Only
// under the lock: without it, a journal fails the save (another run may be writing in place).
int put_right_first(const char *name, const char *backup, bool locked, SaveOutcome &out) {
    if (!locked) {
        struct stat st;
        return ::lstat(journal_name(out.target).c_str(), &st) == 0 ? kNoLock : 0;
    }
    out.found = recover_locked(out.target, name, backup);
    if (out.found.found != Recovery::Found::Restored || out.found.err == 0) return 0;
    out.journal = out.found.journal;
    return out.found.err;
}

// The old file written over in place, which rests on its journal: only under the lock, which
// keeps it from another run, and where the journal's name is free (the new file's way needs
// neither).
void write_over(NewFile &f, const char *name, const char *backup, std::string_view bytes, bool numbered, bool locked,
                SaveOutcome &out) {
    out.in_place = locked;
    struct stat in_the_way;
    if (!locked || ::lstat(journal_name(f.name).c_str(), &in_the_way) == 0) {
        out.err = locked ? kJournalInTheWay : kNoLock;
        discard_new_file(f);
        return;
    }
    write_in_place(f, name, backup, bytes, numbered, out);
}

// The new file complete on disk, then the old one kept, then the new one in its place in one
// step: the name is never missing or part-written.
void replace(NewFile &f, const char *name, const char *backup, std::string_view bytes, bool numbered, bool locked,
             SaveOutcome &out) {
    out.err = write_new_file(f, bytes.data(), bytes.size());
    if (!out.err) out.err = sync_new_file(f);
    if (!out.err && numbered) {
        const int in = ::open(f.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        out.err = keep_numbered(f.name, in, f.old, name, false, out.numbered, locked);
        if (in >= 0) ::close(in);
    }
    if (!out.err) out.err = backup_file(f.name, backup, false, out.backup, locked);
    if (!out.err) {
        out.err = place_new_file(f);
        // Once the new file has the name, a failure is that of making it last: what keeps the
        // old contents stays, for the file holds the new ones.
        out.placed = out.err != 0 && f.temp.empty();
        if (out.placed) return;
    }
    if (out.err) {
        discard_new_file(f);
        drop_backups_made(backup, out);
    }
}

// save_file, but for the names in the way of its temporary files.
SaveOutcome save_steps(const char *name, const char *backup, std::string_view bytes, const std::string *read) {
    SaveOutcome out;
    // Where the name leads, and the lock of every directory the save changes: the target's,
    // and the name's and the backup's, where the backups go. Where no lock can be had, the
    // save goes the way that needs none.
    if ((out.err = follow_links(name, out.target))) return out;
    DirLock lock({out.target, std::string(backup), std::string(name)}, LOCK_EX);
    if ((out.err = lock.err)) return out;
    const bool locked = (out.unlocked = lock.unheld) == 0;
    if ((out.err = put_right_first(name, backup, locked, out))) return out;

    // The new file beside the old one.
    NewFile f;
    if ((out.err = create_new_file(f, name, locked))) return out;
    out.target = f.name;
    // Old contents that nobody read are kept first, where the backup does not keep them.
    const bool in_place = f.exists && !replacing_keeps_the_old_file(f, backup);
    const bool numbered = f.exists && holds_unread_bytes(f, backup, in_place, bytes, read);
    if (in_place) write_over(f, name, backup, bytes, numbered, locked, out);
    else replace(f, name, backup, bytes, numbered, locked, out);
    return out;
}

}  // namespace

SaveOutcome save_file(const char *name, const char *backup, std::string_view bytes, const std::string *read) {
    take_in_the_way();
    SaveOutcome out = save_steps(name, backup, bytes, read);
    out.in_the_way = take_in_the_way();
    return out;
}

}  // namespace platform
