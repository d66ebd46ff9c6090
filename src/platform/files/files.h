// Files that must not be lost. A file is saved by writing a new file beside it that takes its
// name in one step once it is complete on disk; where that step would split the old file from
// its other names or take its owner or group away, the old file is written over in place, once
// its old contents are safe on disk in a journal beside it, which the next start puts back
// should the write not finish. Either way a failed save leaves the old file and its backup as
// they were, and a kill at any instant leaves the old or the new contents once the next start
// has run. Saves, and the start of a recording, hold an advisory lock on the directories they
// change, so that two runs never write the same files at once. Every operation returns 0 or an
// error number (file_errors.h).
//
// A save, step by step, in this order (save_file):
//   - the lock of the directories it changes; where none can be had, the save goes on only by
//     a new file, its temporary files under names of their own;
//   - the journal a save cut short left is judged and dealt with (put back, removed, or moved
//     aside), and killed saves' temporary files go;
//   - the new file is created beside the old one under a temporary name;
//   then, where the new file can take the old one's place:
//   - the new contents written and synced;
//   - old contents that nobody read kept as a numbered backup, the old file kept as the backup;
//   - the new file renamed over the old one, and the directory synced;
//   or, where the old file is written over in place (under the lock, its journal's name free):
//   - the temporary file goes; old contents nobody read kept as a numbered backup, the old
//     file copied to the backup, and to the journal with its header, each synced under its
//     own name;
//   - room for the new contents reserved, the new contents written over the old and synced;
//   - the journal removed and the directory synced; or, where it cannot be removed, marked
//     done and synced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/files/file_errors.h"

namespace platform {

// What a file held when it was read: for a later save to tell whether it has changed since.
struct Snapshot {
    bool taken = false;  // a regular file, read whole at once
    std::string bytes;
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t kind = 0;  // the type bits (S_IFMT) of what was opened; 0 when nothing was
    // Read without the lock, which another run held past the wait: it may be in the middle of
    // writing the file, which then need not be whole.
    bool unlocked = false;
};
// The largest file a snapshot is taken of; a larger one is read as a stream.
inline constexpr std::size_t kLargestSnapshot = 1 << 20;

// Opens a file for reading in binary mode; null when it cannot be opened. Opening never waits
// (a named pipe without a writer reads as empty). Given `snap`, a regular file of at most
// kLargestSnapshot bytes is read whole at once, under the lock that saves take, so that a save
// of another run in the middle of its write is never half read; the stream then reads from
// snap->bytes, which must outlive it. Where the wait for the lock is given up, the file is read
// all the same, and snap->unlocked says so.
std::FILE *open_for_reading(const char *name, Snapshot *snap = nullptr);

// Whether `name` leads to the file the snapshot was taken of.
bool same_file(const Snapshot &snap, const char *name);

// Where `name` leads: `name` itself, or the name at the end of its chain of symbolic links,
// which need not exist yet. A link's relative target is taken from the link's directory.
int follow_links(const char *name, std::string &target);

// The temporary file in which the new contents of `name` are written before they take its
// name: one fixed name beside it, used only under the lock of its directory. Without the lock,
// and where something else lies under that name, the file takes a name of its own beside it,
// `.name.PID-N.tmp`, that no other run takes.
std::string temporary_name(const std::string &name);
// The journal of a file written in place: its old contents, whole, under a fixed name beside it.
std::string journal_name(const std::string &name);

// A file being written under a name of its own in the directory of the file it is to replace.
struct NewFile {
    int fd = -1;
    std::string temp;     // its own name while it is written
    std::string name;     // the file it replaces: where the links of the name asked for lead
    bool exists = false;  // a file `name` exists; `old` is then its status
    struct stat old = {};
    bool owner_kept = true;  // the new file has the owner and group of the old one
    std::size_t written = 0;
};

// Creates the file beside the file `name` leads to. Only a regular file the user may write is
// replaced: a directory fails with EISDIR, another kind with kNotRegularFile, a file without any
// write bit or one the user may not write with EACCES. The new file gets the permission bits of
// the old one and, where the system allows, its owner and group. Where the caller holds the
// directory's lock (`locked`), a temporary file of the fixed name that a killed run left is
// removed first.
int create_new_file(NewFile &f, const char *name, bool locked = true);
// Writes all n bytes.
int write_new_file(NewFile &f, const void *bytes, std::size_t n);
// Flushes the file to disk and closes it; an error of either is the file's.
int sync_new_file(NewFile &f);
// Gives the synced file its name in one step, replacing the file of that name, and makes the
// change of names last.
int place_new_file(NewFile &f);
// Closes and removes a file that is not to be put in place. Safe to call more than once.
void discard_new_file(NewFile &f);

// What became of the backup.
enum class Backup {
    None,    // there was no old file; or the failed save that made the backup took it back
    Made,    // the backup holds the old file now: another name of it, or a copy
    Kept,    // a backup existed already and stays as it was
    Itself,  // the backup's name leads to the file itself: it is left alone, and the old
             // contents, where they differ from the new ones, are kept as the numbered backup
};

// Keeps the regular file `name` leads to as `backup`, unless `backup` exists already: an
// existing backup is never replaced. The backup is another name of the file where the file
// system allows it and `copy` is false, a copy of its bytes otherwise (the file must then be
// readable), written under a temporary name and given its own only once it is whole on disk.
// A missing file needs no backup; one that is not a regular file is never read. A backup name
// that leads to the file through symbolic links, or that is another name of it where `copy`
// is asked for (the file is to be written over), is left alone (Backup::Itself).
int make_backup(const char *name, const char *backup, Backup &done, bool copy = false);

// What a start found of a save that did not finish, and what it did about it.
struct Recovery {
    enum class Found {
        Nothing,    // no journal
        InTheWay,   // something other than a regular file under the journal's name: left as is
        Unproven,   // a journal that does not prove itself whole and the file's: moved aside
        Finished,   // of a save that finished (the file holds its new contents): it goes
        Unchanged,  // of a save that wrote nothing yet (the file holds its old contents): it goes
        Restored,   // the file held neither: its old contents put back
    };
    Found found = Found::Nothing;
    std::string journal;                 // the journal's name, where something lies under it
    const char *why = nullptr;           // Unproven: why it cannot be trusted; InTheWay: what lies there
    std::string aside;                   // Unproven: the numbered name it was moved to
    std::string kept;                    // Restored: the numbered backup of what the file held before
    int err = 0;                         // what stopped the step, which is then not done; 0 when done
                                         // (Nothing: kLockBusy where the wait for the lock was given up)
    bool marked = false;                 // Finished, Unchanged: not removed (err), marked done instead
    bool looked = false;                 // nothing was changed: `found` and the rest say what a start does
    std::vector<std::string> leftovers;  // with `looked`: temporary files of killed saves
};
// What a save did.
struct SaveOutcome {
    int err = 0;            // 0 when the new contents are on disk under the name
    std::string target;     // the file written: the name saved to, or where its links lead
    bool in_place = false;  // the old file was written over, keeping its other names and owner
    Backup backup = Backup::None;
    std::string numbered;  // the numbered backup that keeps contents nobody had read; or empty
    bool placed = false;   // with err: the new contents are in the file all the same, but the
                           // step that makes them last failed
    Recovery found;        // what the save found first of a save that did not finish
    std::string journal;   // with err: the journal that holds the old contents, left for the
                           // next start to put back, where the failed write could not
    int unlocked = 0;      // why the directories could not be locked: the save then took the
                           // way that needs no lock, or, where it needed one, failed (kNoLock)
    // What lies under a temporary file's fixed name, left as it is: "name (its kind)".
    std::vector<std::string> in_the_way;

    // Saved in place, but the journal could not be removed: why; and whether it is marked done
    // instead, so that no start puts it back (else the new contents in the file keep any start
    // from that, as long as they are there).
    int journal_stays = 0;
    bool journal_marked = false;
};

// Saves the bytes under `name` (at the end of its links), keeping the old file as `backup` as
// make_backup does. `read` is what the caller read from `name` (null: nothing); where the file
// holds other bytes now, and neither the backup nor the new bytes keep them, they are kept
// first as a numbered backup `name.~N~` beside `name`, N one more than the highest there. The
// same keeps the old contents where the backup's name leads to the file itself. A failed
// save leaves the files as they were, unless `placed` says otherwise.
SaveOutcome save_file(const char *name, const char *backup, std::string_view bytes, const std::string *read = nullptr);

// Deals with the journal beside the file `name` leads to, where a save that wrote it in place
// did not finish, and removes the temporary files that killed saves left beside it and beside
// `backup`. A journal is put back only when it is whole, belongs to the file, and the file holds
// neither its old nor its new contents; what the file held is kept first, as a numbered backup.
// One that cannot prove itself is never copied over anything: it is moved aside under a
// numbered name. A restore that is itself cut short is done again by the next call.
Recovery recover_file(const char *name, const char *backup);
// The same, changing nothing: what recover_file would find and do, and the temporary files.
Recovery inspect_file(const char *name, const char *backup);

// A wait for the lock of a directory that another run holds, for the user to hear of.
struct LockWait {
    std::string directory;  // the directory locked
    std::string holder;     // the program that holds the lock and its process number, as the
                            // system lists the lock; empty when it does not
};
enum class WaitPhase { Begins, GoesOn, Ends };
// The program's watcher of such waits: told when a wait has lasted longer than a save takes
// (Begins), every few milliseconds while it goes on (GoesOn), and when it ends (Ends). A false
// answer to Begins or GoesOn stops the wait, which then fails as one that ran its time does
// (kLockBusy). Without a watcher a wait runs its time.
using LockWaitWatcher = bool (*)(const LockWait &wait, WaitPhase phase);
void on_lock_wait(LockWaitWatcher watcher);

// Removes the file that create_new_file made and that is neither put in place nor discarded
// yet, so that a signal ending the process leaves no temporary file behind. Async-signal-safe.
void remove_unfinished_file();

}  // namespace platform
