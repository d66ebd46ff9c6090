// The save that loses nothing: a vegu.col nobody read kept as a numbered backup, syncs and
// closes checked, and what a save cut short left put right by the next start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/colours.h"
#include "exch/colour_file_fixture.h"
#include "exch/exch.h"
#include "main/main.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/journal.h"
#include "platform/virtual/virtual_backend.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/runner.h"
#include "support/screen.h"

namespace {

namespace fs = std::filesystem;
using vt::entries;

// Four lines with the same header but different contents, so that a test can tell by its bytes
// which palette a file ended up with.
const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";
const std::string P1 = Header + "RED BLUE ; one\r\n";
const std::string P2 = Header + "GREEN BLUE ; two\r\n";
const std::string Oldest = Header + "CYAN BLUE ; oldest\r\n";

// The files in a few words, each as the palette it holds: for failure messages.
std::string summary(const std::map<std::string, std::string> &files, const std::string &saved) {
    // Looked up by contents, not by name: a file that holds P1 reads as "P1" wherever it lies.
    const std::map<std::string, std::string> known = {{P1, "P1"}, {P2, "P2"}, {Oldest, "oldest"}, {saved, "new"}};
    std::string out;
    for (const auto &[name, bytes] : files) {
        const auto k = known.find(bytes);
        // Contents that are none of the four appear with their size, which is enough to tell a
        // torn or an empty file.
        out += " " + name + "=" + (k != known.end() ? k->second : std::to_string(bytes.size()) + " other bytes");
    }
    return out;
}

// In a directory of its own, on a virtual machine for the date, with nothing read yet.
class SafeSave : public vt::InOwnDirectory {
protected:
    // The base class has to go first, since it moves into the test's own directory. Then the
    // record of which colour file was read is dropped, so that an earlier test in the same process
    // cannot make a vegu.col count as read.
    void SetUp() override {
        InOwnDirectory::SetUp();
        ResetColourFile();
    }
    // Brings the directory and the record of the file read back to the start between the cases of
    // one test. The names are relative, which works because the working directory is dir. files()
    // returns a finished map, so removing entries does not disturb the loop, and remove_all takes
    // a link away without touching its target.
    void clear() const {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        ResetColourFile();
    }
    // What a save of the table writes today.
    std::string palette() {
        // The save runs in a directory of its own, so no backup or journal appears in the one
        // under test. The working directory is set back before d goes out of scope, and the record
        // is reset so that this save does not count for the case that follows.
        vt::TempDir d;
        fs::current_path(d.path());
        EXPECT_EQ(SaveColours(report), 1);
        fs::current_path(dir.path());
        ResetColourFile();
        return d.read("vegu.col");
    }
};

// Each case lays out the files, may load one, may change them behind the program's back, saves,
// and then compares the whole directory. The rule under test: old contents go to vegu.bak when it
// is free or when vegu.col was read and is unchanged; otherwise, unless vegu.bak holds them
// already, they go to a numbered file.
TEST_F(SafeSave, AVeguColThatWasNotReadIsKeptWhereVeguBakWouldNotKeepIt) {
    struct Case {
        const char *what;
        std::function<void(const vt::TempDir &)> make;
        const char *read;                                    // the file loaded at start, or none
        std::function<void(const vt::TempDir &)> meanwhile;  // between the load and the save
        std::map<std::string, std::string> after;            // "new": the palette saved
    };
    // The usual start: vegu.bak is already taken by Oldest, so an unread P1 has no place there and
    // needs a number.
    const auto col_and_bak = [](const vt::TempDir &d) {
        d.write("vegu.col", P1);
        d.write("vegu.bak", Oldest);
    };
    const auto nothing = [](const vt::TempDir &) {};
    const Case cases[] = {
        {"a misspelt name read nothing",
         col_and_bak,
         "mien.col",
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", Oldest}, {"vegu.col.~1~", P1}}},
        {"no file read", col_and_bak, nullptr, nothing, {{"vegu.col", "new"}, {"vegu.bak", Oldest}, {"vegu.col.~1~", P1}}},
        {"another file read",
         [&](const vt::TempDir &d) {
             // Reading my.col must not make vegu.col count as read: P1 still gets its number, and
             // my.col stays as it is.
             col_and_bak(d);
             d.write("my.col", P2);
         },
         "my.col",
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", Oldest}, {"vegu.col.~1~", P1}, {"my.col", P2}}},
        {"vegu.col saved by another since it was read",
         col_and_bak,
         "vegu.col",
         [](const vt::TempDir &d) { d.write("vegu.col", P2); },
         {{"vegu.col", "new"}, {"vegu.bak", Oldest}, {"vegu.col.~1~", P2}}},
        {"vegu.col read and unchanged", col_and_bak, "vegu.col", nothing, {{"vegu.col", "new"}, {"vegu.bak", Oldest}}},
        {"no vegu.bak: the backup keeps it",
         [](const vt::TempDir &d) { d.write("vegu.col", P1); },
         nullptr,
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", P1}}},
        {"vegu.bak holds the same bytes",
         [](const vt::TempDir &d) {
             // P1 is already in vegu.bak, so a numbered copy would keep nothing more and none is
             // made.
             d.write("vegu.col", P1);
             d.write("vegu.bak", P1);
         },
         nullptr,
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", P1}}},
        {"one more than the highest number",
         [&](const vt::TempDir &d) {
             // The next number is one above the highest well-formed one: 1 and 9 count, while
             // "12x" is no number and "099" has a leading zero. The result is 10, not 13 or 100,
             // and the gap between 1 and 9 is not filled.
             col_and_bak(d);
             d.write("vegu.col.~1~", P2);
             d.write("vegu.col.~9~", P2);
             d.write("vegu.col.~12x~", P2);
             d.write("vegu.col.~099~", P2);
         },
         nullptr,
         nothing,
         {{"vegu.col", "new"},
          {"vegu.bak", Oldest},
          {"vegu.col.~1~", P2},
          {"vegu.col.~9~", P2},
          {"vegu.col.~12x~", P2},
          {"vegu.col.~099~", P2},
          {"vegu.col.~10~", P1}}},
        {"vegu.bak a link to vegu.col, read",
         [](const vt::TempDir &d) {
             // Writing the backup through this link would write vegu.col itself. So P1 gets a
             // number although it was read, and the link stays.
             d.write("vegu.col", P1);
             fs::create_symlink("vegu.col", d.file("vegu.bak"));
         },
         "vegu.col",
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", "-> vegu.col"}, {"vegu.col.~1~", P1}}},
        {"both links to one file",
         [](const vt::TempDir &d) {
             // The two links spell their target differently, "real.col" and "./real.col", so
             // comparing the link texts would not show that they meet in one file. The save goes
             // through vegu.col to real.col and leaves both links standing.
             d.write("real.col", P1);
             fs::create_symlink("real.col", d.file("vegu.col"));
             fs::create_symlink("./real.col", d.file("vegu.bak"));
         },
         nullptr,
         nothing,
         {{"vegu.col", "-> real.col"}, {"real.col", "new"}, {"vegu.bak", "-> ./real.col"}, {"vegu.col.~1~", P1}}},
        {"vegu.bak another name of vegu.col, written in place",
         [](const vt::TempDir &d) {
             // Three names for one file. Writing it in place changes what all three show, vegu.bak
             // included, so the numbered copy is the one place where P1 survives.
             d.write("vegu.col", P1);
             fs::create_hard_link(d.file("vegu.col"), d.file("vegu.bak"));
             fs::create_hard_link(d.file("vegu.col"), d.file("other.col"));
         },
         "vegu.col",
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", "new"}, {"other.col", "new"}, {"vegu.col.~1~", P1}}},
        {"written in place: a copy",
         [&](const vt::TempDir &d) {
             // The second name makes the save write in place, which would destroy P1 under both
             // names; the copy has to exist first.
             col_and_bak(d);
             fs::create_hard_link(d.file("vegu.col"), d.file("other.col"));
         },
         nullptr,
         nothing,
         {{"vegu.col", "new"}, {"other.col", "new"}, {"vegu.bak", Oldest}, {"vegu.col.~1~", P1}}},
    };
    // Fetched before the first case, because palette() makes a save of its own and resets the
    // record.
    const std::string saved = palette();
    for (const Case &c : cases) {
        clear();
        c.make(dir);
        // The palette read matters not here, only what was read.
        if (c.read) LoadColours(c.read);
        // Whatever was loaded, the save below now writes the built-in palette, the bytes in saved.
        // The record of the file read survives this call, and the cases depend on that.
        ResetColours();
        // Comes after the load and before the save: a P2 written here is not what the load saw, so
        // it has to be kept like a file nobody read.
        c.meanwhile(dir);
        ASSERT_EQ(SaveColours(report), 1) << c.what << ": " << report.save_fault;
        std::map<std::string, std::string> want = c.after;
        // "new" in the table stands for the palette's bytes, which are known only at run time.
        for (auto &[name, bytes] : want)
            if (bytes == "new") bytes = saved;
        // Compared with == inside EXPECT_TRUE, so that a failure prints the short summaries and
        // not whole files.
        EXPECT_TRUE(files() == want) << c.what << ":" << summary(files(), saved) << "\n  wanted:" << summary(want, saved);
    }
    // Nothing to keep where the file holds what is saved.
    clear();
    // Nothing was read here, yet no numbered file appears and vegu.bak keeps Oldest, since the
    // save would replace the contents with the same ones.
    dir.write("vegu.col", saved);
    dir.write("vegu.bak", Oldest);
    ASSERT_EQ(SaveColours(report), 1);
    EXPECT_TRUE(files() == (std::map<std::string, std::string>{{"vegu.col", saved}, {"vegu.bak", Oldest}}))
        << summary(files(), saved);
}

// Runs the renderer as a process of its own and checks its exact words on standard error along
// with the files. mien.col does not exist in these cases, so each message opens with the failed
// load and vegu.col counts as not read.
TEST(SafeSaveRunner, TheNumberedBackupIsSaidOnStandardError) {
    struct Case {
        const char *what;
        std::function<void(const vt::TempDir &)> make;
        std::string said;
        std::map<std::string, std::string> kept;  // beside the new vegu.col
    };
    const Case cases[] = {
        {"a vegu.col not read",
         [](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             d.write("vegu.bak", Oldest);
         },
         "vegu-colour-render: mien.col not read (No such file or directory): the built-in palette was shown; "
         "palette saved to vegu.col, vegu.bak left as it was, the vegu.col this run had not read kept as "
         "vegu.col.~1~\n",
         {{"vegu.bak", Oldest}, {"vegu.col.~1~", P1}}},
        {"vegu.bak a link to vegu.col",
         [](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             // Number 4 is taken, so the old palette goes to 5, the name the message has to give.
             d.write("vegu.col.~4~", P2);
             fs::create_symlink("vegu.col", d.file("vegu.bak"));
         },
         "vegu-colour-render: mien.col not read (No such file or directory): the built-in palette was shown; "
         "palette saved to vegu.col, vegu.bak left alone, for it leads to vegu.col itself; the old one kept as "
         "vegu.col.~5~\n",
         {{"vegu.bak", "-> vegu.col"}, {"vegu.col.~4~", P2}, {"vegu.col.~5~", P1}}},
        {"no number left",
         [](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             d.write("vegu.bak", Oldest);
             // With 99999 in use there is no higher number to give. The save then has to stop
             // before it touches vegu.col, for P1 would have nowhere to go.
             d.write("vegu.col.~99999~", P2);
         },
         "vegu-colour-render: mien.col not read (No such file or directory): the built-in palette was shown; "
         "palette not saved to vegu.col: No number left for another numbered backup\n",
         {{"vegu.col", P1}, {"vegu.bak", Oldest}, {"vegu.col.~99999~", P2}}},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        c.make(d);
        // The save is answered y, and after a failed one, n.
        const vt::Render r = vt::run_process(
            {VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "Alt-X y x n", "--", "mien.col"}, vt::Capture::Err);
        EXPECT_EQ(r.output, c.said) << c.what;
        std::map<std::string, std::string> all = entries(d.path());
        // When the table does not list vegu.col, a new one was written by the other process: its
        // header is checked, and the entry is taken out before the maps are compared. If the file
        // were missing, operator[] would give an empty string and the header check would fail.
        if (!c.kept.count("vegu.col")) {
            EXPECT_EQ(all["vegu.col"].substr(0, Header.size()), Header) << c.what;
            all.erase("vegu.col");
        }
        EXPECT_EQ(all, c.kept) << c.what;
    }
}

// The close's own result is what fails the save: the fault stands in for it.
TEST_F(SafeSave, AFailedCloseOfTheNewFileIsAFailedSave) {
    struct Before {
        bool col, bak, other_name;  // other_name: written in place, its backup a copy
    };
    // The four starts differ in what the save must do before the close: nothing to back up, a free
    // vegu.bak, a vegu.bak already taken, and a second name that forces writing in place.
    for (const Before before :
         {Before{false, false, false}, Before{true, false, false}, Before{true, true, false}, Before{true, false, true}}) {
        clear();
        if (before.col) dir.write("vegu.col", P1);
        if (before.bak) dir.write("vegu.bak", Oldest);
        if (before.other_name) fs::create_hard_link("vegu.col", "other.col");
        // The later comparison covers the whole directory, so a temporary file, a journal or a
        // backup left behind by the failed save is noticed as well as a changed vegu.col.
        const auto old = files();
        // The step is made to fail with EIO, whose text is the "Input/output error" expected in
        // the report.
        platform::fail_file_step(platform::FileStep::CloseNew, EIO);
        const std::string what = std::string(before.col ? "with vegu.col" : "without vegu.col") +
                                 (before.bak ? ", vegu.bak" : "") + (before.other_name ? ", another name" : "");
        EXPECT_EQ(SaveColours(report), 0) << what;
        EXPECT_EQ(files(), old) << what;
        EXPECT_EQ(report.save_fault, " New Pallet Not Written to vegu.col: Input/output error.") << what;
        // Disarmed before the next round, so that a failure not used up cannot strike there.
        platform::clear_file_faults();
    }
}

// A sync that fails: before the new contents are in place the save fails with nothing
// changed; after, vegu.col holds them and the box says so.
TEST_F(SafeSave, EverySyncIsCheckedAndSaysWhatVeguColHolds) {
    // after picks which sync of a kind fails: with 1 the first goes through and the second fails.
    // The counts follow the order in which a save makes its syncs, so a sync added to the save or
    // moved in it shifts them.
    struct Case {
        const char *what;
        bool in_place;
        platform::FileStep step;
        std::size_t after;  // syncs let through first
        bool placed;
    };
    // By a new file, the first directory sync follows the backup's link and the second the rename,
    // which is the moment the new palette is in place. In place, the file syncs are the backup's
    // copy, the journal and the file itself, in that order. If that last one fails, the old bytes
    // have to be written back, so the case still expects the files of before.
    const Case cases[] = {
        {"the directory after the backup's link", false, platform::FileStep::SyncDir, 0, false},
        {"the directory after the rename", false, platform::FileStep::SyncDir, 1, true},
        {"in place: the backup's copy", true, platform::FileStep::Sync, 0, false},
        {"in place: the journal", true, platform::FileStep::Sync, 1, false},
        {"in place: the journal's name", true, platform::FileStep::SyncDir, 1, false},
        {"in place: the file written", true, platform::FileStep::Sync, 2, false},
    };
    const std::string saved = palette();
    for (const Case &c : cases) {
        clear();
        dir.write("vegu.col", P1);
        // A second hard link makes the save write over the existing file, so that other.col goes
        // on showing the same contents.
        if (c.in_place) fs::create_hard_link("vegu.col", "other.col");
        // vegu.col counts as read and unchanged, while the colours to save are the built-in ones,
        // the same bytes as in saved.
        LoadColours("vegu.col");
        ResetColours();
        const auto old = files();
        platform::fail_file_step(c.step, EIO, c.after);
        EXPECT_EQ(SaveColours(report), 0) << c.what;
        // The save returns 0 in both kinds of failure; placed is what tells the caller whether
        // vegu.col already holds the new palette.
        EXPECT_EQ(report.last_save.placed, c.placed) << c.what;
        if (c.placed) {
            // Past the rename nothing is undone: the save is reported as failed, vegu.col has the
            // new bytes and vegu.bak has P1.
            auto want = old;
            want["vegu.col"] = saved;
            if (c.in_place) want["other.col"] = saved;
            want["vegu.bak"] = P1;
            EXPECT_TRUE(files() == want) << c.what << ": the new palette in place, the old one in vegu.bak:"
                                         << summary(files(), saved);
            EXPECT_EQ(report.save_fault, " New Pallet in vegu.col, Not Safe on Disk: Input/output error.") << c.what;
        } else {
            // Before that point the directory must look as if no save had been tried, without a
            // backup, a journal or a temporary file.
            EXPECT_TRUE(files() == old) << c.what << ":" << summary(files(), saved);
            EXPECT_EQ(report.save_fault, " New Pallet Not Written to vegu.col: Input/output error.") << c.what;
        }
        platform::clear_file_faults();
    }
}

// The journal's removal that cannot be made last fails nothing: should a power cut bring the
// journal back, the new contents synced in vegu.col make the next start remove it.
TEST_F(SafeSave, ASyncFailedAfterTheJournalsRemovalLeavesTheSaveDone) {
    // Two directory syncs pass and the third, the one after the journal is removed, fails. The
    // hard link is needed because a save by a new file has no journal.
    dir.write("vegu.col", P1);
    fs::create_hard_link("vegu.col", "other.col");
    platform::fail_file_step(platform::FileStep::SyncDir, EIO, 2);
    ASSERT_EQ(SaveColours(report), 1) << report.save_fault;
    // Confirms that the save took the path with the journal; otherwise the armed failure would
    // have tested something else.
    EXPECT_TRUE(report.last_save.in_place);
    const std::string saved = files().at("vegu.col");
    EXPECT_NE(saved, P1);
    EXPECT_FALSE(dir.exists("vegu.col-journal"));
}

// The same failure as in the table above, seen from the outside: the box on the screen, the exit
// code and the closing report of a whole run.
TEST_F(SafeSave, ASyncFailedAfterTheRenameIsShownAndSaid) {
    dir.write("vegu.col", P1);
    platform::VirtualBackend v;
    std::vector<platform::ScriptKey> script;
    std::string error;
    // Alt-X leaves the editor, y asks for the save, and n answers the question that comes back
    // after the failure.
    ASSERT_TRUE(render::parse_key_list("Alt-X y x n", script, error)) << error;
    v.keys.assign(script.begin(), script.end());
    std::string box;
    // Keeps the last screen that holds the words. The box is gone by the time the run ends, so it
    // has to be caught while the screen is written.
    v.on_screen_write = [&box](const platform::VirtualBackend &s) {
        const std::string text = render::screen_text(s.screen);
        if (text.find("Not Safe") != std::string::npos) box = text;
    };
    // The first directory sync, for the backup's name, passes; the second, after the rename,
    // fails.
    platform::fail_file_step(platform::FileStep::SyncDir, EIO, 1);
    const render::RunResult r = render::run_virtual(v, vegu_main, {});
    EXPECT_EQ(r.code, 1);
    // The frame on both sides is part of the text searched for, so a message cut off or too wide
    // for its box does not match.
    EXPECT_NE(box.find("║ New Pallet in vegu.col, Not Safe on Disk: Input/output error. ║"), std::string::npos) << box;
    EXPECT_EQ(r.report,
              "vegu.col holds the new palette, but it was not made safe on disk: Input/output error, "
              "the old one kept as vegu.bak");
    EXPECT_EQ(files().at("vegu.bak"), P1);
}

// ---- What a save cut short leaves, and the next start

// The journal a save writes when it writes `next` over the file `name` of d in place, which
// holds `old`: its header names that file as it is now.
std::string journal_of(const vt::TempDir &d, const std::string &name, const std::string &old, const std::string &next) {
    // The file has to exist when this is called, because the header is built from its stat. A
    // journal made before its file is written, or for a file replaced later, belongs to nothing.
    // The old contents follow the header, which also gets old and next to describe both states.
    struct stat st = {};
    EXPECT_EQ(stat(d.file(name).c_str(), &st), 0) << name;
    return platform::file_detail::journal_bytes(platform::file_detail::header_for(st, old, next), old);
}

// Each thing a start may find under the journal's name, as a small directory: what the start
// does with it, what it says on the screen before the editor and on standard error at the end,
// and that the commands that look change nothing and name it.
TEST(NextStart, AJournalIsPutBackOnlyWhenItProvesItself) {
    // The first 20 bytes of P1 and 30 zero bytes: neither the old contents nor the new, as after a
    // write cut off midway.
    const std::string torn = P1.substr(0, 20) + std::string(30, '\0');
    // Equal to neither side of the journal either, but a whole file that a start must not
    // overwrite.
    const std::string P3 = Header + "BROWN BLUE ; mended by hand\r\n";
    using Make = std::function<void(const vt::TempDir &)>;
    // changed lists only what differs from the directory before the start; names it leaves out
    // must keep their bytes.
    struct Case {
        const char *what;
        Make make;
        std::map<std::string, std::string> changed;  // after the start; "" gone, "=x" what x held
        std::string said;                            // on standard error, without the lead
        std::string box;                             // on the screen before the editor; "" none
    };
    // The maker runs later, in the loop, so now, old and next are captured by value; references to
    // temporaries in the table would be dead by then. vegu.col is written first because journal_of
    // takes its stat.
    auto journal = [&](const std::string &now, const std::string &old, const std::string &next) {
        return [=](const vt::TempDir &d) {
            d.write("vegu.col", now);
            d.write("vegu.col-journal", journal_of(d, "vegu.col", old, next));
        };
    };
    // For journals that are not built from a header at all: the given bytes are laid down as they
    // are.
    auto with_journal = [](const std::string &now, const std::string &bytes) {
        return [=](const vt::TempDir &d) {
            d.write("vegu.col", now);
            d.write("vegu.col-journal", bytes);
        };
    };
    const std::string aside = "moved aside as vegu.col-journal.~1~, vegu.col left as it is";
    // The reason in brackets is the part that differs between these cases; the outcome is the
    // same, with vegu.col untouched.
    auto untrusted = [&](const char *why) {
        return "vegu-colour-render: vegu.col-journal cannot be trusted as the journal of vegu.col (" + std::string(why) +
               "): " + aside + "\n";
    };
    // The journal disappears under its own name and turns up under the numbered one with the same
    // bytes, so nothing in it is lost.
    const std::map<std::string, std::string> moved = {{"vegu.col-journal", ""},
                                                      {"vegu.col-journal.~1~", "=vegu.col-journal"}};
    const std::string moved_box = "Untrusted Journal of vegu.col Moved Aside as vegu.col-journal.~1~.";
    // With a sound header, the contents of vegu.col decide. If they are the next ones, the save
    // finished; if they are the old ones, it wrote nothing; both times the journal is just
    // removed, without a word. Anything else is a torn file: the old contents are put back and the
    // torn ones kept under a number. A journal that fails a check is moved aside and changes
    // nothing.
    const Case cases[] = {
        {"torn by a kill midway",
         journal(torn, P1, P2),
         {{"vegu.col", P1}, {"vegu.col.~1~", torn}, {"vegu.col-journal", ""}},
         "vegu-colour-render: vegu.col put back from vegu.col-journal, left by a save that did not finish; what "
         "vegu.col held kept as vegu.col.~1~\n",
         "vegu.col Put Back from Its Journal, Was Kept as vegu.col.~1~."},
        {"longer than the old one, a numbered backup there",
         [&](const vt::TempDir &d) {
             // Here vegu.col is 3000 bytes longer than P2 and so longer than P1. Putting P1 back
             // has to shorten the file as well, or the tail would stay. Number 1 is taken, so the
             // torn contents go to 2.
             journal(P2 + std::string(3000, ';'), P1, P2)(d);
             d.write("vegu.col.~1~", Oldest);
         },
         {{"vegu.col", P1}, {"vegu.col.~2~", P2 + std::string(3000, ';')}, {"vegu.col-journal", ""}},
         "vegu-colour-render: vegu.col put back from vegu.col-journal, left by a save that did not finish; what "
         "vegu.col held kept as vegu.col.~2~\n",
         "vegu.col Put Back from Its Journal, Was Kept as vegu.col.~2~."},
        {"of a save that finished", journal(P2, P1, P2), {{"vegu.col-journal", ""}}, "", ""},
        {"of a save that wrote nothing", journal(P1, P1, P2), {{"vegu.col-journal", ""}}, "", ""},
        {"marked done, the file mended by hand since",
         [&](const vt::TempDir &d) {
             // P3 matches neither P1 nor P2, so by its contents alone it would be taken for torn
             // and replaced by P1. The done mark is what keeps the mended file.
             d.write("vegu.col", P3);
             platform::file_detail::JournalHeader h;
             struct stat st = {};
             stat(d.file("vegu.col").c_str(), &st);
             h = platform::file_detail::header_for(st, P1, P2);
             h.done = true;
             d.write("vegu.col-journal", platform::file_detail::journal_bytes(h, P1));
         },
         {{"vegu.col-journal", ""}},
         "",
         ""},
        {"of an older vegu.col, replaced since",
         [&](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             // The journal is made while the first vegu.col is there, so its header names that
             // file and not the one written under the same name below.
             const std::string j = journal_of(d, "vegu.col", Oldest, P1);
             // The old file kept under another name, so that the new one cannot take its inode.
             fs::rename(d.file("vegu.col"), d.file("other"));
             d.write("vegu.col", P3);
             d.write("vegu.col-journal", j);
         },
         moved, untrusted("it belongs to another file"), moved_box},
        {"of a file that is gone",
         [&](const vt::TempDir &d) {
             // The journal is whole, but no vegu.col is made out of it: without its file it cannot
             // prove where it belongs.
             d.write("vegu.col", torn);
             const std::string j = journal_of(d, "vegu.col", P1, P2);
             fs::remove(d.file("vegu.col"));
             d.write("vegu.col-journal", j);
         },
         moved, untrusted("the file it belongs to is gone"), moved_box},
        {"empty", with_journal(P1, ""), moved, untrusted("it is empty"), moved_box},
        {"garbage", with_journal(P1, std::string(1600, '\x5a')), moved, untrusted("it is not in the form of a journal"),
         moved_box},
        {"headerless, as older versions wrote it", with_journal(torn, P1), moved,
         untrusted("it is not in the form of a journal"), moved_box},
        {"of an unknown version",
         [&](const vt::TempDir &d) {
             journal(torn, P1, P2)(d);
             std::string j = d.read("vegu.col-journal");
             // One byte of an otherwise sound journal is changed, so the version is what the start
             // has to stumble over.
             j[8] = 2;
             d.write("vegu.col-journal", j);
         },
         moved, untrusted("it is of an unknown version"), moved_box},
        {"cut short",
         [&](const vt::TempDir &d) {
             journal(torn, P1, P2)(d);
             const std::string j = d.read("vegu.col-journal");
             // Five bytes are missing at the end, inside the old contents. The header is whole, so
             // the loss shows only against the length it promises.
             d.write("vegu.col-journal", j.substr(0, j.size() - 5));
         },
         moved, untrusted("it is cut short"), moved_box},
        {"with its old contents damaged",
         [&](const vt::TempDir &d) {
             journal(torn, P1, P2)(d);
             std::string j = d.read("vegu.col-journal");
             // One bit flipped in the old contents, three bytes from the end. The length still
             // fits, so only a check of the contents can find it.
             j[j.size() - 3] ^= 1;
             d.write("vegu.col-journal", j);
         },
         moved, untrusted("the old contents in it are damaged"), moved_box},
        {"a directory",
         [](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             fs::create_directory(d.file("vegu.col-journal"));
         },
         {},
         "vegu-colour-render: vegu.col-journal is a directory, not a journal: left as it is\n",
         "Journal of vegu.col Is a directory, Left As It Is."},
        {"a named pipe",
         [](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             // Opening a pipe to read waits for a writer by default, and there is none: a start
             // that opened it without looking at its kind first would hang here.
             ASSERT_EQ(mkfifo(d.file("vegu.col-journal").c_str(), 0600), 0);
         },
         {},
         "vegu-colour-render: vegu.col-journal is a named pipe, not a journal: left as it is\n",
         "Journal of vegu.col Is a named pipe, Left As It Is."},
        {"a dangling link",
         [&](const vt::TempDir &d) {
             // vegu.col stays torn, since a link that leads nowhere offers nothing to put back.
             d.write("vegu.col", torn);
             fs::create_symlink("nowhere", d.file("vegu.col-journal"));
         },
         {},
         "vegu-colour-render: vegu.col-journal is a symbolic link that leads nowhere, not a journal: left as it is\n",
         "Journal of vegu.col Is a symbolic link that leads nowhere, Left As It Is."},
    };
    for (const Case &c : cases) {
        // The screen text goes to a second directory, so that s.txt does not show up among the
        // files compared.
        vt::TempDir d, out;
        c.make(d);
        // Serves twice: as the state that the looking commands must leave, and as the source of
        // the bytes that "=name" refers to.
        const auto before = entries(d.path());
        // The commands that look: nothing changes, and what lies there is named.
        for (const char *look : {"--check", "--list", "--diff vegu.col vegu.col"}) {
            // The shell changes into the directory first, because these commands are given no
            // directory. look stands outside the quotes so that "--diff vegu.col vegu.col" splits
            // into three arguments.
            const std::string command = "cd '" + d.path() + "' && " + VEGU_TERMINAL_BINARY + " " + look;
            const vt::Render r = vt::run_process({"sh", "-c", command}, vt::Capture::Err);
            EXPECT_TRUE(entries(d.path()) == before) << c.what << ", " << look << " changed the files";
            if (!c.box.empty()) {
                // rfind with position 0 matches at the start of the output only. It is asked just
                // for the cases with a box; where the start itself would say nothing, the looking
                // commands are not held to a message.
                EXPECT_EQ(r.output.rfind("vegu-colour: vegu.col-journal", 0), 0u)
                    << c.what << ", " << look << ": " << r.output;
            }
        }
        // The start.
        const vt::Render r =
            vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), "--text", out.file("s.txt")}, vt::Capture::Err);
        // The directory before the start with the listed changes applied. An empty string removes
        // the name, and "=vegu.col-journal" fetches what the journal held before the start.
        std::map<std::string, std::string> want = before;
        for (const auto &[name, bytes] : c.changed) {
            if (bytes.empty()) want.erase(name);
            else want[name] = bytes[0] == '=' ? before.at(bytes.substr(1)) : bytes;
        }
        EXPECT_TRUE(entries(d.path()) == want) << c.what << ":" << summary(entries(d.path()), P2);
        EXPECT_EQ(r.output, c.said) << c.what;
        const std::string screen = out.read("s.txt");
        // Where no box is due, the word must not appear anywhere on the screen.
        if (c.box.empty()) EXPECT_EQ(screen.find("Journal"), std::string::npos) << c.what << "\n" << screen;
        else EXPECT_NE(screen.find("║ " + c.box), std::string::npos) << c.what << "\n" << screen;
    }
}

// The journal lies beside the real file and not beside the link, so the start has to follow
// vegu.col to find it. The numbered copy of the torn contents goes there too, and the message
// gives both with their full paths, for they lie outside the directory of the run.
TEST(NextStart, AJournalBesideTheFileALinkLeadsToIsPutBackThere) {
    vt::TempDir d, e;
    const std::string torn = P1.substr(0, 20) + std::string(30, '\0');
    e.write("real.col", torn);
    e.write("real.col-journal", journal_of(e, "real.col", P1, P2));
    fs::create_symlink(e.file("real.col"), d.file("vegu.col"));
    const vt::Render r = vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path()}, vt::Capture::Err);
    EXPECT_EQ(e.read("real.col"), P1);
    EXPECT_EQ(e.read("real.col.~1~"), torn);
    EXPECT_FALSE(e.exists("real.col-journal"));
    EXPECT_EQ(r.output, "vegu-colour-render: vegu.col put back from " + e.file("real.col-journal") +
                            ", left by a save that did not finish; what vegu.col held kept as " + e.file("real.col.~1~") +
                            "\n");
}

// A journal that cannot be removed (a directory the user may not write): marked done, said
// so, and never put back by a later start, even once the file has changed.
TEST(NextStart, AJournalThatCannotBeRemovedIsMarkedDoneAndNeverPutBack) {
    // Root may remove any file: the start then runs as a user who may not.
    std::vector<std::string> start;
    // setpriv drops the user, the group and the extra groups before it runs the renderer, so the
    // permissions set below do bind it.
    if (geteuid() == 0) start = {"setpriv", "--reuid=12346", "--regid=12346", "--clear-groups"};
    start.insert(start.end(), {VEGU_RENDER_BINARY, "--dir"});
    vt::TempDir d;
    start.push_back(d.path());
    // vegu.col holds the next contents, so the save finished and the start wants to remove the
    // journal.
    d.write("vegu.col", P2);
    d.write("vegu.col-journal", journal_of(d, "vegu.col", P1, P2));
    // Both files writable, so that a journal not marked would be put back.
    ASSERT_EQ(chmod(d.file("vegu.col-journal").c_str(), 0666), 0);
    ASSERT_EQ(chmod(d.file("vegu.col").c_str(), 0666), 0);
    // Removing a name takes write permission on the directory, not on the file. With 0555 the
    // removal fails, while the mark can still be written into the journal, which is open to all
    // with 0666.
    ASSERT_EQ(chmod(d.path().c_str(), 0555), 0);
    const vt::Render first = vt::run_process(start, vt::Capture::Err);
    EXPECT_EQ(first.output,
              "vegu-colour-render: vegu.col-journal, left by a save that finished, could not be removed (Permission "
              "denied): it is marked done, never put back\n");
    // The file changed since, by hand: the journal still is not put back.
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    // Oldest is neither P1 nor P2. Without the mark, the second start would take it for a torn
    // file and write P1 over it.
    d.write("vegu.col", Oldest);
    ASSERT_EQ(chmod(d.path().c_str(), 0555), 0);
    const vt::Render second = vt::run_process(start, vt::Capture::Err);
    // The directory is made writable again before the checks, so that it can be cleared away
    // whatever they find.
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    EXPECT_EQ(d.read("vegu.col"), Oldest);
    EXPECT_EQ(second.output,
              "vegu-colour-render: vegu.col-journal, left by a save that finished, could not be removed (Permission "
              "denied): it is marked done, never put back\n");
}

// Something else under the journal's name: the save that needs no journal goes on, the one
// that writes vegu.col over in place fails; each says what lies there, by name and kind.
TEST(NextStart, ANameInTheWayOfTheJournalIsSaidAndOnlyTheWriteInPlaceStops) {
    // Each kind of obstacle is tried with both ways of saving, which differ in whether they need
    // the journal's name.
    struct Case {
        const char *kind;
        std::function<void(const std::string &)> make;
    };
    const Case cases[] = {
        {"a directory", [](const std::string &p) { fs::create_directory(p); }},
        {"a named pipe", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a symbolic link that leads nowhere", [](const std::string &p) { fs::create_symlink("nowhere", p); }},
    };
    for (const Case &c : cases) {
        for (const bool in_place : {false, true}) {
            vt::TempDir d, e;
            d.write("vegu.col", P1);
            // The second name lies in another directory: it forces the write in place without
            // adding a name to d. Both directories have to be on one file system, as hard links
            // cannot cross from one to another.
            if (in_place) fs::create_hard_link(d.file("vegu.col"), e.file("other.col"));
            c.make(d.file("vegu.col-journal"));
            const std::string what = std::string(c.kind) + (in_place ? ", in place" : ", by a new file");
            // The first Enter closes the box that the start shows about the obstacle. Alt-X y
            // saves, and the second Enter and the n serve the case where the save fails.
            const vt::Render r = vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "Enter Alt-X y Enter n"},
                                                 vt::Capture::Err);
            const std::string found = "vegu.col-journal is " + std::string(c.kind) + ", not a journal: left as it is; ";
            if (in_place) {
                // Without a journal a write in place could not be undone, so the save stops before
                // it changes vegu.col, and no backup is left either.
                EXPECT_EQ(r.output,
                          "vegu-colour-render: " + found + "palette not saved to vegu.col: Its journal's name is taken\n")
                    << what;
                EXPECT_EQ(d.read("vegu.col"), P1) << what;
                EXPECT_FALSE(d.exists("vegu.bak")) << what;
            } else {
                // A new file renamed over the old one needs no journal, so this save goes through
                // with the obstacle still there.
                EXPECT_EQ(r.output,
                          "vegu-colour-render: " + found + "palette saved to vegu.col, the old one kept as vegu.bak\n")
                    << what;
                EXPECT_NE(d.read("vegu.col"), P1) << what;
                EXPECT_EQ(d.read("vegu.bak"), P1) << what;
            }
            // symlink_status looks at the name itself and does not follow it, so a dangling link
            // that had been replaced by a real journal would be noticed.
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(d.file("vegu.col-journal")))) << what << ": left as it was";
        }
    }
}

TEST(NextStart, RemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
    vt::TempDir d;
    d.write("vegu.col", P1);
    // Temporary names are a dot, the name of a file that a save writes, and .tmp. That covers the
    // palette, the backup, a numbered backup and the journal, and also the form with two numbers
    // in between.
    const char *left[] = {".vegu.col.tmp", ".vegu.bak.tmp", ".vegu.col.~2~.tmp", ".vegu.col-journal.tmp",
                          ".vegu.col.4711-3.tmp"};
    // Near misses, one for each part of the pattern: another name, no leading dot, something
    // behind .tmp, a backup whose number is no number, and the file of another program. They must
    // outlive the start.
    const char *kept[] = {".vegu.colx.tmp", "vegu.col.tmp", ".vegu.col.tmp.keep", ".vegu.col.~x~.tmp", ".other.col.tmp"};
    for (const char *name : left) d.write(name, "part");
    for (const char *name : kept) d.write(name, "mine");
    // A command that looks names them and leaves them.
    const auto before = entries(d.path());
    const vt::Render looked =
        vt::run_process({"sh", "-c", "cd '" + d.path() + "' && " + VEGU_TERMINAL_BINARY + " --check"}, vt::Capture::Err);
    EXPECT_TRUE(entries(d.path()) == before) << "--check changed the files";
    EXPECT_EQ(looked.output.rfind("vegu-colour: temporary files of a save that did not finish, left as they are: ", 0), 0u)
        << looked.output;
    // Every file has to be named, not just counted, so that the user can tell what is lying there.
    for (const char *name : left) EXPECT_NE(looked.output.find(name), std::string::npos) << name << ": " << looked.output;
    // No keys are given, so the run ends when the editor waits for the first one. By then the
    // start has done its clearing, and it did so without a message.
    EXPECT_EQ(vt::render({"--dir", d.path()}).output, "stopped: waiting for a key\n");
    for (const char *name : left) EXPECT_FALSE(d.exists(name)) << name;
    for (const char *name : kept) EXPECT_EQ(d.read(name), "mine") << name;
    EXPECT_EQ(d.read("vegu.col"), P1);
}

}  // namespace
