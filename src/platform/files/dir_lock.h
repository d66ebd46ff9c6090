// The lock that keeps two runs from changing the same files at once.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/files/files.h"

namespace platform::file_detail {

// The advisory lock of the directories that a save or the start of a recording changes: a
// flock on each directory itself, which leaves no file behind and which a kill releases with
// the process. Each directory is opened once and the locks are taken in one order, by device
// and inode, so that two runs never wait for each other crosswise; flock locks belong to the
// open file description, so that two opens of one directory in one process would wait for
// each other. A directory that cannot be opened, or whose file system has no such locks, is
// not locked, and `unheld` says why: the caller then goes on only in a way that needs no lock.
// The process that holds a flock on the file of device dev and inode ino, read from the
// system's list of locks (the text of /proc/locks); 0 when none is listed.
long lock_holder(std::string_view locks, dev_t dev, ino_t ino);

class DirLock {
public:
    // Locks the directories of the names given (at most three; the same directory once), as
    // `how` (LOCK_SH or LOCK_EX) says; err is kLockBusy when another run holds one for longer
    // than a save takes, and nothing is held then.
    DirLock(std::initializer_list<std::string> names, int how);
    ~DirLock() { release(); }
    DirLock(const DirLock &) = delete;
    DirLock &operator=(const DirLock &) = delete;

    int err = 0;
    // Why a directory is not locked: the error of its open or of its lock; 0 when all are.
    int unheld = 0;

private:
    void release();
    int fds[3] = {-1, -1, -1};
    int count = 0;
};

}  // namespace platform::file_detail
