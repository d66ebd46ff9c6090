// The steps the file layer's operations are built of, shared by its parts (the save, the
// backups, the journal, the control-file streams) and used nowhere else. Each step that a save
// rests on is checked against the faults the tests arm (file_faults.h); every one returns 0 or
// an error number, as the operations built of them do.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/files/file_faults.h"

namespace platform::file_detail {

// Takes the armed fault of a step: its error number, or 0 when none is armed.
int take_fault(FileStep step);
// The same for a step whose fault lets `after` of them pass first.
int take_counted_fault(FileStep step);

// The calls a fault stands in for: each returns what the call returned (0 or its errno), or the
// armed fault of `step` in its place, so that the caller reads the one value either way. The
// call is not made where the fault stands in for it, except a close, which always releases the
// descriptor. An open sets fd, -1 where it fails; every open is close-on-exec.
int open_step(FileStep step, const std::string &name, int flags, mode_t mode, int &fd);
int close_step(FileStep step, int fd);
int stat_step(FileStep step, const std::string &name, struct stat &st);
int close_stream_step(FileStep step, std::FILE *f);
int rename_step(FileStep step, const std::string &from, const std::string &to);
int link_step(FileStep step, const std::string &from, const std::string &to);
int unlink_step(FileStep step, const std::string &name);
int truncate_step(FileStep step, int fd, off_t length);
int lock_step(FileStep step, int fd, int how);
// The open of a directory, its fault counted.
int open_directory_step(FileStep step, const std::string &dir, int &fd);

// The temporary file being written, for remove_unfinished_file to remove should a signal end
// the process meanwhile; cleared once the file has its own name or is gone.
void set_unfinished(const std::string &temp);
void clear_unfinished();

// The directory part of a name, with its slash; empty for a name in the current directory.
std::string directory_of(const std::string &name);
std::string base_of(const std::string &name);
// The directory of a name, as a name of its own.
std::string directory_name(const std::string &name);

// Opens a new file, of permission bits `mode`, beside the file `for_name` under a temporary
// name: its fixed one (temporary_name) where the caller holds the directory's lock, once a
// regular file that a killed run left there is gone; otherwise, and where something else lies
// under the fixed name, a name of its own, made with O_EXCL, that no other run takes. What is
// not a regular file under the fixed name is left as it is, and noted as in the way.
int open_temporary(FileStep step, const std::string &for_name, bool locked, mode_t mode, std::string &temp, int &fd);
// What lies under `name`, of file type `type` (as lstat gives it), in a few words: "a
// directory", "a named pipe", "a symbolic link that leads nowhere", ...
const char *kind_of(const std::string &name, mode_t type);
// The names in the way of a temporary file since the last take, each with its kind.
void note_in_the_way(const std::string &name, mode_t type);
std::vector<std::string> take_in_the_way();

// Makes a file's contents last. Every sync a save rests on is checked: its error is the save's.
int sync_file(int fd);
// Makes a change of names in the directory of `name` last. A directory that cannot be opened
// is an error of its own; one that its file system does not sync (EINVAL) keeps its changes as
// that file system does.
int sync_directory(const std::string &name);

// Writes n bytes of a file's contents at offset `at`, advancing it by what reached the file.
// The fault armed for `step` lets the bytes before its point through and then fails, as a disk
// that fills up midway.
int write_contents(FileStep step, int fd, const char *p, std::size_t n, std::size_t &at);
// Copies the whole of the open file `in` to the start of `out`.
int copy_contents(int in, int out);
// Reads the open file whole, up to `most` bytes; false when it cannot be read or is longer.
bool read_all(int fd, std::string &bytes, std::size_t most);
// The bytes of the regular file `name`, when it can be read whole (at most kLargestSnapshot).
bool contents_of(const std::string &name, std::string &bytes);

// Gives the open file the owner and group in st, changing only what differs; false when the
// system refuses (a user may give a file of theirs a group they belong to; only root an owner).
// Where the owner is refused, the group alone may still be given.
bool take_owner(int fd, const struct stat &st);
// Gives the file `from` the further name `to`, never replacing a file there (EEXIST). Where the
// file system has no links, the file moves to `to` by a rename that never replaces; where it
// has no such rename either, only under the lock (`locked`), which keeps other runs from taking
// the name between the look and the rename: without it, kNoLock.
int link_or_move(const std::string &from, const std::string &to, bool locked);
// The end of a new file `to` written under its temporary name `temp` (open as fd) beside it,
// once its bytes are written (err: how that went): the owner and group of st and its
// permission bits within `bits`, the sync, the close, then the file's own name, never
// replacing a file there (EEXIST), and that name synced. The temporary name goes either way.
int name_new_copy(int fd, const std::string &temp, const struct stat &st, mode_t bits, const std::string &to, bool locked,
                  int err);
// A new file `to` holding a copy of the regular file open as `in`, whose status is st: its
// bytes, its permission bits and, where the system allows, its owner and group. It is written
// under its temporary name (open_temporary) and synced there, so that `to` never names a part
// of it; EEXIST when `to` exists, which then stays as it is.
int copy_to_new(int in, const struct stat &st, const std::string &to, bool locked);

// The stream of a file opened without waiting, once it has been found fit (err 0): a regular
// file never makes a read or a write wait, so the flag that kept the open from waiting goes.
// With err set, or when no stream can be made, the file is closed and null comes back.
std::FILE *stream_of(int fd, const char *how, int &err);

}  // namespace platform::file_detail
