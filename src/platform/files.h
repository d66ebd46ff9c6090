// Files that must not be lost: a new file is written beside the name it is to take and takes
// that name in one step once it is complete on disk, so that a failed write leaves the old file
// as it was. Every operation returns 0 or the system's error number.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// Opens a file for reading in binary mode; null when it cannot be opened. Opening never waits
// (a named pipe without a writer reads as empty).
std::FILE *open_for_reading(const char *name);

// A file being written under a name of its own in the directory of `name`.
struct NewFile {
    int fd = -1;
    std::string temp;  // its own name while it is written
    std::string name;  // the name it takes when it is put in place
    int perm = -1;     // permission bits of the file it replaces; -1 when there is none
    std::size_t written = 0;
};

// Creates the file beside `name`; it gets the permission bits of the file now called `name`.
int create_new_file(NewFile &f, const char *name);
// Writes all n bytes.
int write_new_file(NewFile &f, const void *bytes, std::size_t n);
// Flushes the file to disk and closes it.
int sync_new_file(NewFile &f);
// Gives the synced file its name in one step, replacing the file of that name.
int place_new_file(NewFile &f);
// Closes and removes a file that is not to be put in place. Safe to call more than once.
void discard_new_file(NewFile &f);

// Makes `backup` another name of the file `name` (a copy where the file system cannot), unless
// `backup` exists already: an existing backup is never replaced. `made` tells whether one was
// made. A file `name` that is missing or cannot be opened for reading needs no backup.
int make_backup(const char *name, const char *backup, bool &made);

// Removes the file that create_new_file made and that is neither put in place nor discarded
// yet, so that a signal ending the process leaves no temporary file behind. Async-signal-safe.
void remove_unfinished_file();

// Removes a file by name.
int remove_file(const char *name);

// The system's text for an error number, in English.
const char *error_text(int err);

// Test hook: the next time `step` runs, it fails with error `err`; a write fails once `after`
// bytes of the file have been written (the bytes before it do reach the file). The fault fires
// once.
enum class FileStep { Create, Write, Sync, Place, Backup };
void fail_file_step(FileStep step, int err, std::size_t after = 0);
void clear_file_faults();

}  // namespace platform
