// The journal of a file written in place: its old contents, whole and on disk before the
// first byte of it is written over, put back by the next start should the write not finish.
// Used by the save alone.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace platform::file_detail {

// Writes the bytes over the old file f.name, which stays the same file with all its names, its
// owner and its group. Before any byte of it is written over, its old contents are kept, whole
// and synced: in the numbered backup where `numbered` asks for one, in the backup where there
// is none yet, and in the journal beside it, which the next start puts back should the write
// not finish. A write that fails puts the old contents back from the journal.
void write_in_place(NewFile &f, const char *name, const char *backup, std::string_view bytes, bool numbered,
                    SaveOutcome &out);

// recover_file, the directories' lock held: the journal of `target` put back, then the
// temporary files of the target and its journal removed beside the target, and those of the
// name and its backup (their copies) beside them.
Recovery recover_locked(const std::string &target, const char *name, const char *backup);

}  // namespace platform::file_detail
