// Every error the file layer can give, brought about as a user would meet it, against the words
// the user reads: each says its own reason, and none reads "Unknown error".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "exch/colour_file_fixture.h"
#include "exch/exch.h"
#include "main/main.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/line_files.h"

namespace {

namespace fs = std::filesystem;

// The line ends in CR LF because HeaderProblem does not take the same words ended by LF alone. P1
// is built from this string, so it must stay defined above it: constants in one file are
// initialised in order.
const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";
const std::string P1 = Header + "RED BLUE ; one\r\n";

// One fixture object serves the whole table, so what a case leaves open is kept in held and first,
// and the loop calls end_case itself after each case. TearDown calls it again for a case cut
// short; a second call does nothing more, as both members are reset.
class FileErrors : public vt::InOwnDirectory {
protected:
    void TearDown() override {
        end_case();
        InOwnDirectory::TearDown();
    }
    // This process holds the lock of the directory, as another run in its save would.
    void hold_the_lock() {
        // A flock belongs to the open file description, not to the process, so this descriptor
        // shuts out another one opened on the same directory, even from within this test.
        held = open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        // The wait is given up at once, as Esc does.
        platform::on_lock_wait([](const platform::LockWait &, platform::WaitPhase) { return false; });
    }
    // Ends what a case left: the lock it held, the recording it started, the faults it armed.
    void end_case() {
        // Armed faults outlast the case that armed them and would strike the next one's save.
        platform::clear_file_faults();
        platform::on_lock_wait(nullptr);
        if (held >= 0) close(held);
        // Without the reset, a later call could close an unrelated file that had been given the
        // same number.
        held = -1;
        if (first) platform::close_stream(first);
        first = nullptr;
    }
    int held = -1;
    std::FILE *first = nullptr;  // another run's recording
};

TEST_F(FileErrors, EachSaysItsOwnReason) {
    enum class Op { Save, Record };
    struct Case {
        const char *what;
        std::function<void()> make;
        Op op;
        // Either one of the platform's own codes or a plain errno; error_text takes both.
        int err;
        const char *text;
    };
    const auto col = [this] { dir.write("vegu.col", P1); };
    // The second hard link makes the save write into vegu.col itself. That way needs the lock and
    // a journal, so the cases on those two start from here.
    const auto in_place = [this] {
        dir.write("vegu.col", P1);
        fs::create_hard_link("vegu.col", "other.col");
    };
    const Case cases[] = {
        // The file layer's own.
        {"another run's save holds the lock", [this] { hold_the_lock(); }, Op::Save, platform::kLockBusy,
         "Another run is saving there"},
        {"another run records",
         [this] {
             int err = 0;
             // The stream stays open in first, so the loop's own call for the same name finds a
             // recording under way.
             first = platform::create_for_recording("insdemo.ins", err);
             ASSERT_NE(first, nullptr) << platform::error_text(err);
         },
         Op::Record, platform::kBeingRecorded, "Another run is recording into it"},
        {"vegu.col a named pipe", [] { ASSERT_EQ(mkfifo("vegu.col", 0600), 0); }, Op::Save, platform::kNotRegularFile,
         "Not a regular file"},
        {"insdemo.ins a symbolic link", [] { fs::create_symlink("elsewhere", "insdemo.ins"); }, Op::Record,
         platform::kSymbolicLink, "Is a symbolic link"},
        {"numbered backups at the highest number",
         [this] {
             dir.write("vegu.col", P1);
             dir.write("vegu.bak", "older");
             dir.write("vegu.col.~99999~", "oldest");
         },
         Op::Save, platform::kNoNumberLeft, "No number left for another numbered backup"},
        {"no locks, written in place",
         [&, this] {
             // The lock fault alone would not do: a vegu.col with a single name is saved even
             // without locks.
             in_place();
             platform::fail_file_step(platform::FileStep::Lock, ENOLCK);
         },
         Op::Save, platform::kNoLock, "Needs a lock, none to be had"},
        {"the journal's name taken, written in place",
         [&, this] {
             in_place();
             fs::create_directory("vegu.col-journal");
         },
         Op::Save, platform::kJournalInTheWay, "Its journal's name is taken"},
        // The system's, passed on.
        {"vegu.col a directory", [] { fs::create_directory("vegu.col"); }, Op::Save, EISDIR, "Is a directory"},
        {"vegu.col read-only",
         [this] {
             dir.write("vegu.col", P1);
             fs::permissions("vegu.col", fs::perms::owner_read);
         },
         Op::Save, EACCES, "Permission denied"},
        {"a loop of links",
         [] {
             fs::create_symlink("a", "vegu.col");
             fs::create_symlink("vegu.col", "a");
         },
         Op::Save, ELOOP, "Too many levels of symbolic links"},
        {"a full disk",
         [&, this] {
             col();
             platform::fail_file_step(platform::FileStep::Write, ENOSPC, 10);
         },
         Op::Save, ENOSPC, "No space left on device"},
        {"a close that fails",
         [&, this] {
             col();
             platform::fail_file_step(platform::FileStep::CloseNew, EIO);
         },
         Op::Save, EIO, "Input/output error"},
        {"a directory that cannot be made to keep its names",
         [&, this] {
             col();
             // The first three opens of the directory succeed while the lock is taken; the fourth,
             // to sync it after the backup's link, fails.
             platform::fail_file_step(platform::FileStep::OpenDir, EACCES, 3);
         },
         Op::Save, EACCES, "Permission denied"},
    };
    for (const Case &c : cases) {
        // remove_all also takes away the directories, pipes and links that cases leave, and
        // removes a link without following it.
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        ResetColourFile();
        report = FileReport{};
        c.make();
        int err = 0;
        if (c.op == Op::Save) {
            EXPECT_EQ(SaveColours(report), 0) << c.what;
            err = report.last_save.err;
            report.save_asked = true;
            // The line at the end, and the box, which may cut the reason.
            const std::string said = FilesReport(report);
            // A search, not an equality, since more may follow the reason, such as "(No locks
            // available)" after "none to be had".
            EXPECT_NE(said.find(std::string("palette not saved to vegu.col: ") + c.text), std::string::npos)
                << c.what << ": " << said;
            // Thirty characters at most: the longest reason is looked for as "No number left for
            // another num", while "Is a directory" is looked for whole.
            EXPECT_NE(report.save_fault.find(std::string(c.text).substr(0, 30)), std::string::npos)
                << c.what << ": " << report.save_fault;
        } else {
            std::FILE *f = platform::create_for_recording("insdemo.ins", err);
            EXPECT_EQ(f, nullptr) << c.what;
            // A stream opened against expectation would otherwise stay open into the next cases.
            if (f) platform::close_stream(f);
        }
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_STREQ(platform::error_text(err), c.text) << c.what;
        end_case();
    }
}

}  // namespace
