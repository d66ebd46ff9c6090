// The backups of a save: the backup it keeps the old file as, and the numbered backup of old
// contents that nobody read. Used by the save alone.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/files/files.h"

namespace platform::file_detail {

// make_backup, the directories' lock held.
int backup_file(const std::string &name, const char *backup, bool copy, Backup &done);

// Keeps the regular file `file` (open as `in`, of status st) under the lowest name
// `stem.~N~` not taken: another name of it unless `copy` is asked for or no link can be
// made, else a copy. `made` names it.
int keep_numbered(const std::string &file, int in, const struct stat &st, const std::string &stem, bool copy,
                  std::string &made);

// Whether the old file holds bytes that would be lost: bytes other than those the caller read
// from it (none, when it read nothing), other than the new ones, and not kept by the backup,
// which exists already and so stays as it is. Bytes that cannot be read count as lost.
bool holds_unread_bytes(const NewFile &f, const char *backup, std::string_view bytes, const std::string *read);

// After a failed save that leaves the old contents in the file: the backup and the numbered
// backup it made to keep them go again.
void drop_backups_made(const char *backup, SaveOutcome &out);

}  // namespace platform::file_detail
