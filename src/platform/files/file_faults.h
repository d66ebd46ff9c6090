// Faults of the file layer, armed by the tests: the next time a step runs, it fails with the
// error given, so that every way a save or a recording can fail can be shown on a small
// fixture. Nothing in the program arms them.
#pragma once

#include <cstddef>

namespace platform {

// The step fails with error `err`; a write fails once `after` bytes of the file have been
// written (the bytes before it do reach the file), and so does an append once the file would
// grow past `after` bytes. The fault fires once. Write reaches the write in place too; a Link
// fault makes the backup a copy.
// Each fault stands in for the result of one call, which the step then reads as its own:
//   Create   the open of a new file: the new file of a save, or a copy
//   Backup   the look at the file a backup is to keep
//   Link     the link that makes a backup another name of the file
//   Place    the rename that gives the new file its name
//   Record   the open of the file a recording is to write
//   Close    the close of a recording's stream
//   Sync     the sync of a file's contents (the new file, a copy, the file written in place,
//            a restore), once `after` of them have passed
//   SyncDir  the sync of a directory after a change of names, once `after` of them have passed
//   CloseNew the close of a new file once it is synced: the new file of a save, or a copy
//   TakeBack the cut that takes back an append that failed midway
//   Lock     the lock of a directory, once `after` of them have passed
//   OpenDir  the open of a directory, to lock it or to sync it, once `after` of them have passed
//   RemoveJournal  the removal of the journal once a write in place is done
//   Name     the link that gives a copy or a journal its name (EPERM: a file system without links)
//   Move     the rename that gives it its name, never replacing a file, where there are no links
//            (EINVAL: a file system that cannot rename without replacing)
enum class FileStep {
    Create,
    Write,
    Sync,
    Place,
    Backup,
    Link,
    Record,
    Append,
    Close,
    SyncDir,
    CloseNew,
    TakeBack,
    Lock,
    OpenDir,
    RemoveJournal,
    Name,
    Move,
    Last = Move
};
void fail_file_step(FileStep step, int err, std::size_t after = 0);
void clear_file_faults();

}  // namespace platform
