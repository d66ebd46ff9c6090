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

// The system's text for an error number, in English; also for the file layer's own numbers.
const char *error_text(int err);

// The file layer's own error numbers, beside the system's (which are all positive).
inline constexpr int kNotRegularFile = -1;  // a named pipe, a device, a socket
inline constexpr int kSymbolicLink = -2;    // a name that must not lead elsewhere does

// A line that tells the user a file was not written and why, at most `room` characters:
// lead, then the reason (cut where it would not fit), then a full stop.
std::string failure_line(const char *lead, int err, std::size_t room = 76);

// ---- Control files: read or recorded one line at a time.

// Opens a file for playback: a regular file only, opened without waiting (a named pipe would
// hold the open until someone writes to it). Null, with err set, when it cannot be.
std::FILE *open_regular_for_reading(const char *name, int &err);

// Creates a file for recording, or empties the regular file of that name; never through a
// symbolic link, never a named pipe or a device. The stream is unbuffered: what is written
// reaches the file at once, and a signal that ends the process loses nothing of it.
std::FILE *create_for_recording(const char *name, int &err);

// Writes all n bytes at the end of the stream. A write that fails midway is taken back, so
// that the file never ends in a part of them.
int append_whole(std::FILE *f, const void *bytes, std::size_t n);

// Closes a stream; 0 or the error the close reported.
int close_stream(std::FILE *f);

// The longest line a control file is read in: a longer one is cut there, and its rest, up to
// its LF, is passed over, so that memory stays bounded whatever the file holds.
inline constexpr std::size_t kLongestLine = 4096;

// Reads the next line, with its LF, into line; false at the end of the file. A line longer
// than kLongestLine comes cut, its rest not read yet: `cut` tells, and skip_line passes over it.
bool read_line(std::FILE *f, std::string &line, bool &cut);
void skip_line(std::FILE *f);

// Test hook: the next time `step` runs, it fails with error `err`; a write fails once `after`
// bytes of the file have been written (the bytes before it do reach the file), and so does an
// append once the file would grow past `after` bytes. The fault fires once.
enum class FileStep { Create, Write, Sync, Place, Backup, Record, Append, Close };
void fail_file_step(FileStep step, int err, std::size_t after = 0);
void clear_file_faults();

}  // namespace platform
