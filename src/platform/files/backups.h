// The backups of a save: the backup it keeps the old file as, and the numbered backup of old
// contents that nobody read. Used by the save alone.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/files/files.h"

namespace platform::file_detail {

// make_backup. `copy` is asked for where the file is to be written over in place; `locked`
// says whether the directories' lock is held (copy_to_new).
int backup_file(const std::string &name, const char *backup, bool copy, Backup &done, bool locked);

// Whether the backup's name leads to the file of status st, so that the save would write
// through it: through symbolic links always; as another name of the file only where the file
// is written over in place, for a rename leaves that name with the old file.
bool backup_is_the_file(const char *backup, const struct stat &st, bool in_place);

// The highest number N of the names `stem.~N~` beside stem; 0 when there is none.
long highest_numbered(const std::string &stem);
inline constexpr long kHighestNumbered = 99999;

// Keeps the regular file `file` (open as `in`, of status st) under the name `stem.~N~`, N one
// more than the highest number there (kNoNumberLeft past kHighestNumbered): another name of it
// unless `copy` is asked for or no link can be made, else a copy. `made` names it.
int keep_numbered(const std::string &file, int in, const struct stat &st, const std::string &stem, bool copy,
                  std::string &made, bool locked);

// Whether the old file holds bytes that would be lost: bytes other than the new ones, and
// either other than those the caller read from it (none, when it read nothing) and not kept by
// the backup, which exists already and so stays as it is, or not kept by a backup name that
// leads to the file itself. Bytes that cannot be read count as lost.
bool holds_unread_bytes(const NewFile &f, const char *backup, bool in_place, std::string_view bytes,
                        const std::string *read);

// After a failed save that leaves the old contents in the file: the backup and the numbered
// backup it made to keep them go again.
void drop_backups_made(const char *backup, SaveOutcome &out);

}  // namespace platform::file_detail
