// Files that must not be lost. A file is saved by writing a new file beside it that takes its
// name in one step once it is complete on disk; where that step would split the old file from
// its other names or take its owner or group away, the old file is written over in place, once
// a copy of it is safe on disk. Either way a failed save leaves the old file and its backup as
// they were. Every operation returns 0 or an error number: the system's, or one of the
// program's own below, which are negative.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

// The file layer's own error numbers, beside the system's (which are all positive).
// A name that leads to something other than a regular file or a directory: a named pipe, a
// device or a socket. Such a file is never read, written over or replaced.
inline constexpr int kNotRegularFile = -1;
// A name that must not lead elsewhere does: a symbolic link.
inline constexpr int kSymbolicLink = -2;

// Opens a file for reading in binary mode; null when it cannot be opened. Opening never waits
// (a named pipe without a writer reads as empty).
std::FILE *open_for_reading(const char *name);

// Where `name` leads: `name` itself, or the name at the end of its chain of symbolic links,
// which need not exist yet. A link's relative target is taken from the link's directory.
int follow_links(const char *name, std::string &target);

// A file being written under a name of its own in the directory of the file it is to replace.
struct NewFile {
    int fd = -1;
    std::string temp;         // its own name while it is written
    std::string name;         // the file it replaces: where the links of the name asked for lead
    bool exists = false;      // a file `name` exists; `old` is then its status
    struct stat old = {};
    bool owner_kept = true;   // the new file has the owner and group of the old one
    std::size_t written = 0;
};

// Creates the file beside the file `name` leads to. Only a regular file the user may write is
// replaced: a directory fails with EISDIR, another kind with kNotRegularFile, a file without any
// write bit or one the user may not write with EACCES. The new file gets the permission bits of
// the old one and, where the system allows, its owner and group.
int create_new_file(NewFile &f, const char *name);
// Writes all n bytes.
int write_new_file(NewFile &f, const void *bytes, std::size_t n);
// Flushes the file to disk and closes it.
int sync_new_file(NewFile &f);
// Gives the synced file its name in one step, replacing the file of that name.
int place_new_file(NewFile &f);
// Closes and removes a file that is not to be put in place. Safe to call more than once.
void discard_new_file(NewFile &f);

// What became of the backup.
enum class Backup {
    None,  // there was no old file; or the failed save that made the backup took it back
    Made,  // the backup holds the old file now: another name of it, or a copy
    Kept,  // a backup existed already and stays as it was
};

// Keeps the regular file `name` leads to as `backup`, unless `backup` exists already: an
// existing backup is never replaced. The backup is another name of the file where the file
// system allows it and `copy` is false, a copy of its bytes otherwise (the file must then be
// readable). A missing file needs no backup; one that is not a regular file is never read.
int make_backup(const char *name, const char *backup, Backup &done, bool copy = false);

// What a save did.
struct SaveOutcome {
    int err = 0;             // 0 when the new contents are on disk under the name
    std::string target;      // the file written: the name saved to, or where its links lead
    bool in_place = false;   // the old file was written over, keeping its other names and owner
    Backup backup = Backup::None;
};

// Saves the bytes under `name` (at the end of its links), keeping the old file as `backup` as
// make_backup does. A failed save leaves both files as they were.
SaveOutcome save_file(const char *name, const char *backup, std::string_view bytes);

// Removes the file that create_new_file made and that is neither put in place nor discarded
// yet, so that a signal ending the process leaves no temporary file behind. Async-signal-safe.
void remove_unfinished_file();

// Removes a file by name.
int remove_file(const char *name);

// The text for an error number, the system's or the file layer's own, in English.
const char *error_text(int err);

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

}  // namespace platform
