// The journal of a file written in place: its old contents, whole and on disk before the
// first byte of it is written over, put back by the next start should the write not finish.
// A journal proves what it is before it is trusted: its header names the file it belongs to
// (device and inode), and gives the length and CRC-32C of the old contents it keeps and of the
// new contents the save is writing. Used by the save alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace platform::file_detail {

// The header, at the start of the journal; the old contents follow it.
//   0  "VEGUJRNL"   8  version      12  1 when the save finished, else 0
//  16  device       24  inode        32  old length   40  new length
//  48  old CRC-32C  52  new CRC-32C  56  CRC-32C of bytes 0-55        60  0
// Numbers are little-endian.
inline constexpr std::size_t kJournalHeader = 64;
inline constexpr std::uint32_t kJournalVersion = 1;

struct JournalHeader {
    bool done = false;  // the save finished: the journal is never put back
    std::uint64_t dev = 0, ino = 0;
    std::uint64_t old_size = 0, new_size = 0;
    std::uint32_t old_crc = 0, new_crc = 0;
};

// The journal's bytes: the header, then the old contents.
std::string journal_bytes(const JournalHeader &h, std::string_view old);
// Only the header, for marking a journal done in place.
std::string journal_header(const JournalHeader &h);

// What a journal's bytes prove, read from the start of them.
struct JournalRead {
    const char *fault = nullptr;  // why they are no journal to trust, in a few words; null: whole
    JournalHeader h;
    std::string_view old;  // the old contents, within the bytes given
};
JournalRead read_journal(std::string_view bytes);

// The header of the journal for a file of status st that holds `old` and is to hold `bytes`.
JournalHeader header_for(const struct stat &st, std::string_view old, std::string_view bytes);

// Writes the bytes over the old file f.name, which stays the same file with all its names, its
// owner and its group. Before any byte of it is written over, its old contents are kept, whole
// and synced: in the numbered backup where `numbered` asks for one, in the backup where there
// is none yet, and in the journal beside it, which the next start puts back should the write
// not finish. A write that fails puts the old contents back from the journal.
void write_in_place(NewFile &f, const char *name, const char *backup, std::string_view bytes, bool numbered,
                    SaveOutcome &out);

// recover_file, the directories' lock held: the journal of `target` judged and dealt with, then
// the temporary files of the target and its journal removed beside the target, and those of the
// name and its backup (their copies) beside them. With `look` nothing changes: what would be
// done is said, and the temporary files are listed.
Recovery recover_locked(const std::string &target, const char *name, const char *backup, bool look = false);

}  // namespace platform::file_detail
