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
//   Sync     the sync of a file's contents (the new file, a copy, the file written in place,
//            a restore), once `after` of them have passed
//   SyncDir  the sync of a directory after a change of names, once `after` of them have passed
//   CloseNew the close of the new file once it is synced
//   TakeBack the cut that takes back an append that failed midway
enum class FileStep { Create, Write, Sync, Place, Backup, Link, Record, Append, Close, SyncDir, CloseNew, TakeBack };
void fail_file_step(FileStep step, int err, std::size_t after = 0);
void clear_file_faults();

}  // namespace platform
