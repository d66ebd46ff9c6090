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
#include "platform/virtual/virtual_backend.h"
#include "render/key_list.h"
#include "render/picture.h"
#include "render/runner.h"
#include "support/screen.h"

namespace {

namespace fs = std::filesystem;
using vt::entries;

const std::string Header = "VEGU-V5.0 Colour Configuration File\r\n";
const std::string P1 = Header + "RED BLUE ; one\r\n";
const std::string P2 = Header + "GREEN BLUE ; two\r\n";
const std::string Oldest = Header + "CYAN BLUE ; oldest\r\n";

// The files in a few words, each as the palette it holds: for failure messages.
std::string summary(const std::map<std::string, std::string> &files, const std::string &saved) {
    const std::map<std::string, std::string> known = {{P1, "P1"}, {P2, "P2"}, {Oldest, "oldest"}, {saved, "new"}};
    std::string out;
    for (const auto &[name, bytes] : files) {
        const auto k = known.find(bytes);
        out += " " + name + "=" + (k != known.end() ? k->second : std::to_string(bytes.size()) + " other bytes");
    }
    return out;
}

// In a directory of its own, on a virtual machine for the date, with nothing read yet.
class SafeSave : public vt::InOwnDirectory {
protected:
    void SetUp() override {
        InOwnDirectory::SetUp();
        ResetColourFile();
    }
    void clear() const {
        for (const auto &[name, bytes] : files()) fs::remove_all(name);
        ResetColourFile();
    }
    // What a save of the table writes today.
    std::string palette() {
        vt::TempDir d;
        fs::current_path(d.path());
        EXPECT_EQ(SaveColours(report), 1);
        fs::current_path(dir.path());
        ResetColourFile();
        return d.read("vegu.col");
    }
};

TEST_F(SafeSave, AVeguColThatWasNotReadIsKeptWhereVeguBakWouldNotKeepIt) {
    struct Case {
        const char *what;
        std::function<void(const vt::TempDir &)> make;
        const char *read;                                    // the file loaded at start, or none
        std::function<void(const vt::TempDir &)> meanwhile;  // between the load and the save
        std::map<std::string, std::string> after;            // "new": the palette saved
    };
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
         [&](const vt::TempDir &d) { col_and_bak(d), d.write("my.col", P2); },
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
             d.write("vegu.col", P1);
             d.write("vegu.bak", P1);
         },
         nullptr,
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", P1}}},
        {"one more than the highest number",
         [&](const vt::TempDir &d) {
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
             d.write("vegu.col", P1);
             fs::create_symlink("vegu.col", d.file("vegu.bak"));
         },
         "vegu.col",
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", "-> vegu.col"}, {"vegu.col.~1~", P1}}},
        {"both links to one file",
         [](const vt::TempDir &d) {
             d.write("real.col", P1);
             fs::create_symlink("real.col", d.file("vegu.col"));
             fs::create_symlink("./real.col", d.file("vegu.bak"));
         },
         nullptr,
         nothing,
         {{"vegu.col", "-> real.col"}, {"real.col", "new"}, {"vegu.bak", "-> ./real.col"}, {"vegu.col.~1~", P1}}},
        {"vegu.bak another name of vegu.col, written in place",
         [](const vt::TempDir &d) {
             d.write("vegu.col", P1);
             fs::create_hard_link(d.file("vegu.col"), d.file("vegu.bak"));
             fs::create_hard_link(d.file("vegu.col"), d.file("other.col"));
         },
         "vegu.col",
         nothing,
         {{"vegu.col", "new"}, {"vegu.bak", "new"}, {"other.col", "new"}, {"vegu.col.~1~", P1}}},
        {"written in place: a copy",
         [&](const vt::TempDir &d) {
             col_and_bak(d);
             fs::create_hard_link(d.file("vegu.col"), d.file("other.col"));
         },
         nullptr,
         nothing,
         {{"vegu.col", "new"}, {"other.col", "new"}, {"vegu.bak", Oldest}, {"vegu.col.~1~", P1}}},
    };
    const std::string saved = palette();
    for (const Case &c : cases) {
        clear();
        c.make(dir);
        // The palette read matters not here, only what was read.
        if (c.read) LoadColours(c.read);
        ResetColours();
        c.meanwhile(dir);
        ASSERT_EQ(SaveColours(report), 1) << c.what << ": " << report.save_fault;
        std::map<std::string, std::string> want = c.after;
        for (auto &[name, bytes] : want)
            if (bytes == "new") bytes = saved;
        EXPECT_TRUE(files() == want) << c.what << ":" << summary(files(), saved) << "\n  wanted:" << summary(want, saved);
    }
    // Nothing to keep where the file holds what is saved.
    clear();
    dir.write("vegu.col", saved);
    dir.write("vegu.bak", Oldest);
    ASSERT_EQ(SaveColours(report), 1);
    EXPECT_TRUE(files() == (std::map<std::string, std::string>{{"vegu.col", saved}, {"vegu.bak", Oldest}}))
        << summary(files(), saved);
}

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
    for (const Before before :
         {Before{false, false, false}, Before{true, false, false}, Before{true, true, false}, Before{true, false, true}}) {
        clear();
        if (before.col) dir.write("vegu.col", P1);
        if (before.bak) dir.write("vegu.bak", Oldest);
        if (before.other_name) fs::create_hard_link("vegu.col", "other.col");
        const auto old = files();
        platform::fail_file_step(platform::FileStep::CloseNew, EIO);
        const std::string what = std::string(before.col ? "with vegu.col" : "without vegu.col") +
                                 (before.bak ? ", vegu.bak" : "") + (before.other_name ? ", another name" : "");
        EXPECT_EQ(SaveColours(report), 0) << what;
        EXPECT_EQ(files(), old) << what;
        EXPECT_EQ(report.save_fault, " New Pallet Not Written to vegu.col: Input/output error.") << what;
        platform::clear_file_faults();
    }
}

// A sync that fails: before the new contents are in place the save fails with nothing
// changed; after, vegu.col holds them and the box says so.
TEST_F(SafeSave, EverySyncIsCheckedAndSaysWhatVeguColHolds) {
    struct Case {
        const char *what;
        bool in_place;
        platform::FileStep step;
        std::size_t after;  // syncs let through first
        bool placed;
    };
    const Case cases[] = {
        {"the directory after the backup's link", false, platform::FileStep::SyncDir, 0, false},
        {"the directory after the rename", false, platform::FileStep::SyncDir, 1, true},
        {"in place: the backup's copy", true, platform::FileStep::Sync, 0, false},
        {"in place: the journal", true, platform::FileStep::Sync, 1, false},
        {"in place: the journal's name", true, platform::FileStep::SyncDir, 1, false},
        {"in place: the file written", true, platform::FileStep::Sync, 2, false},
        {"in place: the journal's removal", true, platform::FileStep::SyncDir, 2, true},
    };
    const std::string saved = palette();
    for (const Case &c : cases) {
        clear();
        dir.write("vegu.col", P1);
        if (c.in_place) fs::create_hard_link("vegu.col", "other.col");
        LoadColours("vegu.col");
        ResetColours();
        const auto old = files();
        platform::fail_file_step(c.step, EIO, c.after);
        EXPECT_EQ(SaveColours(report), 0) << c.what;
        EXPECT_EQ(report.last_save.placed, c.placed) << c.what;
        if (c.placed) {
            auto want = old;
            want["vegu.col"] = saved;
            if (c.in_place) want["other.col"] = saved;
            want["vegu.bak"] = P1;
            EXPECT_TRUE(files() == want) << c.what << ": the new palette in place, the old one in vegu.bak:"
                                         << summary(files(), saved);
            EXPECT_EQ(report.save_fault, " New Pallet in vegu.col, Not Safe on Disk: Input/output error.") << c.what;
        } else {
            EXPECT_TRUE(files() == old) << c.what << ":" << summary(files(), saved);
            EXPECT_EQ(report.save_fault, " New Pallet Not Written to vegu.col: Input/output error.") << c.what;
        }
        platform::clear_file_faults();
    }
}

TEST_F(SafeSave, ASyncFailedAfterTheRenameIsShownAndSaid) {
    dir.write("vegu.col", P1);
    platform::VirtualBackend v;
    std::vector<platform::ScriptKey> script;
    std::string error;
    ASSERT_TRUE(render::parse_key_list("Alt-X y x n", script, error)) << error;
    v.keys.assign(script.begin(), script.end());
    std::string box;
    v.on_screen_write = [&box](const platform::VirtualBackend &s) {
        const std::string text = render::screen_text(s.screen);
        if (text.find("Not Safe") != std::string::npos) box = text;
    };
    platform::fail_file_step(platform::FileStep::SyncDir, EIO, 1);
    const render::RunResult r = render::run_virtual(v, vegu_main, {});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(box.find("║ New Pallet in vegu.col, Not Safe on Disk: Input/output error. ║"), std::string::npos) << box;
    EXPECT_EQ(r.report,
              "vegu.col holds the new palette, but it was not made safe on disk: Input/output error, "
              "the old one kept as vegu.bak");
    EXPECT_EQ(files().at("vegu.bak"), P1);
}

// ---- What a save cut short leaves, and the next start

TEST(NextStart, PutsVeguColBackFromItsJournalAndSaysSo) {
    struct Case {
        const char *what;
        std::function<void(const vt::TempDir &, const vt::TempDir &)> make;
        std::string file;  // the file put back, under the directory named by `elsewhere`
        bool elsewhere;
        std::string said;
    };
    const std::string torn = P1.substr(0, 20) + std::string(30, '\0');
    const Case cases[] = {
        {"torn by a kill midway",
         [&](const vt::TempDir &d, const vt::TempDir &) {
             d.write("vegu.col", torn);
             d.write("vegu.col-journal", P1);
         },
         "vegu.col", false, "vegu.col put back from vegu.col-journal, left by a save that did not finish"},
        {"longer than the old one",
         [&](const vt::TempDir &d, const vt::TempDir &) {
             d.write("vegu.col", P2 + std::string(3000, ';'));
             d.write("vegu.col-journal", P1);
         },
         "vegu.col", false, "vegu.col put back from vegu.col-journal, left by a save that did not finish"},
        {"gone since", [&](const vt::TempDir &d, const vt::TempDir &) { d.write("vegu.col-journal", P1); }, "vegu.col",
         false, "vegu.col put back from vegu.col-journal, left by a save that did not finish"},
        {"beside the file a link leads to",
         [&](const vt::TempDir &d, const vt::TempDir &e) {
             e.write("real.col", torn);
             e.write("real.col-journal", P1);
             fs::create_symlink(e.file("real.col"), d.file("vegu.col"));
         },
         "real.col", true, ""},
    };
    for (const Case &c : cases) {
        for (const char *program : {"vegu-colour-render", "vegu-colour --check", "vegu-colour --list"}) {
            vt::TempDir d, e;
            c.make(d, e);
            vt::Render r;
            if (std::strcmp(program, "vegu-colour-render") == 0) {
                r = vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path()}, vt::Capture::Err);
            } else {
                const std::string command =
                    "cd '" + d.path() + "' && " + VEGU_TERMINAL_BINARY + std::string(program).substr(11);
                r = vt::run_process({"sh", "-c", command}, vt::Capture::Err);
            }
            const std::string what = std::string(c.what) + ", " + program;
            const vt::TempDir &where = c.elsewhere ? e : d;
            EXPECT_EQ(where.read(c.file), P1) << what;
            EXPECT_FALSE(where.exists(c.file + "-journal")) << what;
            const std::string said = c.said.empty() ? "vegu.col put back from " + e.file("real.col-journal") +
                                                          ", left by a save that did not finish"
                                                    : c.said;
            const std::string lead =
                std::strcmp(program, "vegu-colour-render") == 0 ? "vegu-colour-render: " : "vegu-colour: ";
            EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1), lead + said + "\n") << what;
        }
    }
}

TEST(NextStart, AJournalThatCannotBePutBackStaysAndIsSaid) {
    vt::TempDir d;
    d.write("vegu.col", P1);
    fs::create_directory(d.file("vegu.col-journal"));
    const vt::Render r = vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path()}, vt::Capture::Err);
    EXPECT_EQ(r.output,
              "vegu-colour-render: vegu.col-journal, left by a save that did not finish, not put back into "
              "vegu.col (Not a regular file)\n");
    EXPECT_TRUE(fs::is_directory(d.file("vegu.col-journal")));
    EXPECT_EQ(d.read("vegu.col"), P1);
}

TEST(NextStart, RemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
    vt::TempDir d;
    d.write("vegu.col", P1);
    const char *left[] = {".vegu.col.tmp", ".vegu.bak.tmp", ".vegu.col.~2~.tmp", ".vegu.col-journal.tmp",
                          ".vegu.col.4711-3.tmp"};
    const char *kept[] = {".vegu.colx.tmp", "vegu.col.tmp", ".vegu.col.tmp.keep", ".vegu.col.~x~.tmp", ".other.col.tmp"};
    for (const char *name : left) d.write(name, "part");
    for (const char *name : kept) d.write(name, "mine");
    EXPECT_EQ(vt::render({"--dir", d.path()}).output, "stopped: waiting for a key\n");
    for (const char *name : left) EXPECT_FALSE(d.exists(name)) << name;
    for (const char *name : kept) EXPECT_EQ(d.read(name), "mine") << name;
    EXPECT_EQ(d.read("vegu.col"), P1);
}

}  // namespace
