// Saves in directories that work against them: no lock to be had, a directory that cannot be
// opened, something other than a file under a temporary file's name. Each case is a small
// fixture; the line the user reads is checked against what the directory holds afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exch/colour_file_fixture.h"
#include "exch/exch.h"
#include "main/main.h"
#include "platform/files/file_faults.h"

namespace {

namespace fs = std::filesystem;

const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";
const std::string P1 = Header + "RED BLUE ; one\r\n";
const std::string Oldest = Header + "CYAN BLUE ; oldest\r\n";

// The files in a few words, each as the palette it holds: "P1", "oldest", "new" (another
// palette), or the bytes themselves.
std::map<std::string, std::string> in_words(const std::map<std::string, std::string> &files) {
    std::map<std::string, std::string> out;
    for (const auto &[name, bytes] : files)
        out[name] = bytes == P1                       ? "P1"
                    : bytes == Oldest                 ? "oldest"
                    : bytes.rfind(Header, 0) == 0     ? "new"
                    : bytes.rfind("VEGUJRNL", 0) == 0 ? "a journal"
                                                      : bytes;
    return out;
}

class HostileDirectory : public vt::InOwnDirectory {
protected:
    void SetUp() override {
        InOwnDirectory::SetUp();
        ResetColourFile();
    }
};

TEST_F(HostileDirectory, EachSaveSaysWhatItDidAndTheFilesAgree) {
    struct Fault {
        platform::FileStep step;
        int err;
        std::size_t after;
    };
    struct Case {
        const char *what;
        std::function<void(const vt::TempDir &)> make;  // beside vegu.col, which holds P1
        std::vector<Fault> faults;
        std::string said;                          // the line on standard error
        std::map<std::string, std::string> after;  // in words (in_words)
    };
    const auto nothing = [](const vt::TempDir &) {};
    // A temporary file another run writes: without the lock, its fixed name is not to be used.
    const auto others_temp = [](const vt::TempDir &d) { d.write(".vegu.col.tmp", "another run's"); };
    const auto other_name = [](const vt::TempDir &d) { fs::create_hard_link(d.file("vegu.col"), d.file("other.col")); };
    const Case cases[] = {
        {"no locks on the file system",
         others_temp,
         {{platform::FileStep::Lock, ENOLCK, 0}},
         "palette saved to vegu.col, the old one kept as vegu.bak",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}, {".vegu.col.tmp", "another run's"}}},
        {"no locks, the backup a copy",
         [](const vt::TempDir &d) { d.write(".vegu.bak.tmp", "another run's"); },
         {{platform::FileStep::Lock, ENOLCK, 0}, {platform::FileStep::Link, EXDEV, 0}},
         "palette saved to vegu.col, the old one kept as vegu.bak",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}, {".vegu.bak.tmp", "another run's"}}},
        // A file system without links: the copy moves to its name, never over another's.
        {"no locks nor links, the copy moved to its name",
         nothing,
         {{platform::FileStep::Lock, ENOLCK, 0}, {platform::FileStep::Link, EXDEV, 0}, {platform::FileStep::Name, EPERM, 0}},
         "palette saved to vegu.col, the old one kept as vegu.bak",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}}},
        // Nor a rename that refuses a taken name: only the lock would keep the name free.
        {"no locks, links nor safe moves",
         nothing,
         {{platform::FileStep::Lock, ENOLCK, 0},
          {platform::FileStep::Link, EXDEV, 0},
          {platform::FileStep::Name, EPERM, 0},
          {platform::FileStep::Move, EINVAL, 0}},
         "palette not saved to vegu.col: Needs a lock, none to be had (No locks available)",
         {{"vegu.col", "P1"}}},
        {"written in place, no links nor safe moves, under the lock",
         other_name,
         {{platform::FileStep::Name, EPERM, 0}, {platform::FileStep::Move, EINVAL, 0}},
         "palette saved to vegu.col, the old one kept as vegu.bak",
         {{"vegu.col", "new"}, {"other.col", "new"}, {"vegu.bak", "P1"}}},
        {"a directory that cannot be opened to lock it",
         others_temp,
         {{platform::FileStep::OpenDir, EACCES, 0}},
         "palette saved to vegu.col, the old one kept as vegu.bak",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}, {".vegu.col.tmp", "another run's"}}},
        {"no locks, written in place",
         other_name,
         {{platform::FileStep::Lock, ENOLCK, 0}},
         "palette not saved to vegu.col: Needs a lock, none to be had (No locks available)",
         {{"vegu.col", "P1"}, {"other.col", "P1"}}},
        {"no locks, a journal beside it",
         [](const vt::TempDir &d) { d.write("vegu.col-journal", Oldest); },
         {{platform::FileStep::Lock, ENOLCK, 0}},
         "palette not saved to vegu.col: Needs a lock, none to be had (No locks available)",
         {{"vegu.col", "P1"}, {"vegu.col-journal", "oldest"}}},
        // The three opens of the lock pass; the fourth is the sync after the backup's link.
        {"a directory that cannot be opened to sync it",
         nothing,
         {{platform::FileStep::OpenDir, EACCES, 3}},
         "palette not saved to vegu.col: Permission denied",
         {{"vegu.col", "P1"}}},
        {"a directory in the way",
         [](const vt::TempDir &d) { fs::create_directory(d.file(".vegu.col.tmp")); },
         {},
         "palette saved to vegu.col, the old one kept as vegu.bak, .vegu.col.tmp (a directory) in the way of a "
         "temporary file, left as it is",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}, {".vegu.col.tmp", "<dir>"}}},
        {"a named pipe in the way",
         [](const vt::TempDir &d) { ASSERT_EQ(mkfifo(d.file(".vegu.col.tmp").c_str(), 0600), 0); },
         {},
         "palette saved to vegu.col, the old one kept as vegu.bak, .vegu.col.tmp (a named pipe) in the way of a "
         "temporary file, left as it is",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}, {".vegu.col.tmp", "<pipe>"}}},
        {"a dangling link in the way",
         [](const vt::TempDir &d) { fs::create_symlink("nowhere", d.file(".vegu.col.tmp")); },
         {},
         "palette saved to vegu.col, the old one kept as vegu.bak, .vegu.col.tmp (a symbolic link that leads nowhere) in "
         "the way of a "
         "temporary file, left as it is",
         {{"vegu.col", "new"}, {"vegu.bak", "P1"}, {".vegu.col.tmp", "-> nowhere"}}},
        {"written in place, the copies' names in the way",
         [&](const vt::TempDir &d) {
             other_name(d);
             fs::create_directory(d.file(".vegu.bak.tmp"));
             ASSERT_EQ(mkfifo(d.file(".vegu.col-journal.tmp").c_str(), 0600), 0);
         },
         {},
         "palette saved to vegu.col, the old one kept as vegu.bak, .vegu.bak.tmp (a directory) in the way of a "
         "temporary file, left as it is, .vegu.col-journal.tmp (a named pipe) in the way of a temporary file, left "
         "as it is",
         {{"vegu.col", "new"},
          {"other.col", "new"},
          {"vegu.bak", "P1"},
          {".vegu.bak.tmp", "<dir>"},
          {".vegu.col-journal.tmp", "<pipe>"}}},
        // The end of a write in place that cannot remove its journal: marked done, or kept from
        // being put back by the new contents in vegu.col; the save is done either way.
        {"written in place, the journal not removed",
         other_name,
         {{platform::FileStep::RemoveJournal, EIO, 0}},
         "palette saved to vegu.col, the old one kept as vegu.bak; vegu.col-journal could not be removed "
         "(Input/output error): it is marked done, never put back",
         {{"vegu.col", "new"}, {"other.col", "new"}, {"vegu.bak", "P1"}, {"vegu.col-journal", "a journal"}}},
        // The syncs: the backup's copy, the journal, vegu.col, then the journal marked done.
        {"written in place, the journal neither removed nor marked done",
         other_name,
         {{platform::FileStep::RemoveJournal, EIO, 0}, {platform::FileStep::Sync, EIO, 3}},
         "palette saved to vegu.col, the old one kept as vegu.bak; vegu.col-journal could not be removed "
         "(Input/output error): no start puts it back while vegu.col holds this palette",
         {{"vegu.col", "new"}, {"other.col", "new"}, {"vegu.bak", "P1"}, {"vegu.col-journal", "a journal"}}},
    };
    for (const Case &c : cases) {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        ResetColourFile();
        report = FileReport{};
        dir.write("vegu.col", P1);
        c.make(dir);
        LoadColours("vegu.col");
        for (const Fault &f : c.faults) platform::fail_file_step(f.step, f.err, f.after);
        const int saved = SaveColours(report);
        platform::clear_file_faults();
        report.save_asked = true;
        EXPECT_EQ(FilesReport(report), c.said) << c.what;
        EXPECT_EQ(in_words(files()), c.after) << c.what;
        EXPECT_EQ(saved, c.said.rfind("palette saved", 0) == 0 ? 1 : 0) << c.what;
    }
}

// What each end of a write in place that left its journal told the user holds at the next start:
// the journal goes, vegu.col keeps the new palette, and nothing is said.
TEST_F(HostileDirectory, AJournalLeftByAFinishedSaveGoesAtTheNextStart) {
    for (const bool marked : {true, false}) {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        report = FileReport{};
        dir.write("vegu.col", P1);
        fs::create_hard_link("vegu.col", "other.col");
        platform::fail_file_step(platform::FileStep::RemoveJournal, EIO);
        if (!marked) platform::fail_file_step(platform::FileStep::Sync, EIO, 3);
        ASSERT_EQ(SaveColours(report), 1) << report.save_fault;
        platform::clear_file_faults();
        EXPECT_EQ(report.last_save.journal_marked, marked);
        const std::string saved = files().at("vegu.col");
        const platform::Recovery r = RecoverColourFile();
        EXPECT_EQ(r.found, platform::Recovery::Found::Finished) << marked;
        EXPECT_EQ(RecoveryClause(r), "") << marked;
        EXPECT_EQ(in_words(files()),
                  (std::map<std::string, std::string>{{"vegu.col", "new"}, {"other.col", "new"}, {"vegu.bak", "P1"}}))
            << marked;
        EXPECT_EQ(files().at("vegu.col"), saved) << marked;
    }
}

// A directory its user may write in but not read (mode 0333): it cannot be locked, nor its
// change of names made last, so the save fails and says why, and nothing is left behind. Root
// may read any directory: the run is then that of the user nobody.
TEST(HostileDirectoryRunner, ADirectoryThatCannotBeReadIsNotTakenAsLocked) {
    vt::TempDir d;
    const std::string box = d.file("box");
    fs::create_directory(box);
    std::vector<std::string> argv;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::vector<std::string> version = argv;
        version.insert(version.end(), {VEGU_RENDER_BINARY, "--version"});
        if (vt::run_process(version, vt::Capture::Err).status != 0)
            GTEST_SKIP() << "the user nobody cannot run " << VEGU_RENDER_BINARY;
        fs::permissions(d.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    { std::ofstream(box + "/vegu.col", std::ios::binary) << P1; }
    if (geteuid() == 0) {
        ASSERT_EQ(chown(box.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown((box + "/vegu.col").c_str(), 65534, 65534), 0);
    }
    fs::permissions(box + "/vegu.col",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(chmod(box.c_str(), 0333), 0);
    argv.insert(argv.end(), {VEGU_RENDER_BINARY, "--dir", box, "--type", "Alt-X y x n"});
    const vt::Render r = vt::run_process(argv, vt::Capture::Err);
    ASSERT_EQ(chmod(box.c_str(), 0755), 0);
    EXPECT_EQ(r.output, "vegu-colour-render: palette not saved to vegu.col: Permission denied\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(in_words(vt::entries(box)), (std::map<std::string, std::string>{{"vegu.col", "P1"}}));
}

// Without the lock a start changes nothing of what a save left: another run may be writing in
// place. It says what it left, and why.
TEST_F(HostileDirectory, AStartWithoutTheLockLeavesTheJournalAndSaysWhy) {
    dir.write("vegu.col", P1);
    dir.write("vegu.col-journal", Oldest);  // no header: it proves nothing
    dir.write(".vegu.col.tmp", "a killed run's");
    const auto before = files();
    platform::fail_file_step(platform::FileStep::Lock, ENOLCK);
    const platform::Recovery r = RecoverColourFile();
    EXPECT_EQ(r.found, platform::Recovery::Found::Unproven);
    EXPECT_EQ(r.err, platform::kNoLock);
    const std::string said = RecoveryClause(r);
    EXPECT_NE(said.find("not moved aside (Needs a lock, none to be had), vegu.col left as it is"), std::string::npos)
        << said;
    EXPECT_EQ(files(), before);
}

// A box that fits the screen says the reason too.
TEST_F(HostileDirectory, TheBoxSaysALockIsNeeded) {
    dir.write("vegu.col", P1);
    fs::create_hard_link("vegu.col", "other.col");
    platform::fail_file_step(platform::FileStep::Lock, ENOLCK);
    EXPECT_EQ(SaveColours(report), 0);
    EXPECT_EQ(report.save_fault, " New Pallet Not Written to vegu.col: Needs a lock, none to be had.");
}

}  // namespace
