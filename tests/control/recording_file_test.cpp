// The file a recording writes: one recording at a time in a directory, and never a file that
// has other names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/file_faults.h"
#include "platform/files/line_files.h"
#include "support/screen.h"

namespace {

// A recording started in the directory meets the box that says the control file cannot be
// created, and its run ends with code 1 and says why.
void expect_recording_refused(vt::TempDir &d) {
    const vt::Render shown = vt::render({"--dir", d.path(), "--text", d.file("out.txt"), "--", "mode=make"});
    EXPECT_EQ(shown.output, "stopped: waiting for a key\n");
    EXPECT_NE(d.read("out.txt").find(" Cannot Create Control File insdemo.ins. Hit Key to Exit. "), std::string::npos)
        << d.read("out.txt");
    const vt::Render ended =
        vt::run_process({VEGU_RENDER_BINARY, "--dir", d.path(), "--type", "x", "--", "mode=make"}, vt::Capture::Err);
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.output, "vegu-colour-render: insdemo.ins not created (Another run is recording into it)\n");
}

TEST(RecordingFile, ASecondRecordingInTheDirectoryIsRefused) {
    vt::TempDir d;
    d.write("insdemo.ins", "4800\t500\t;\r\n");
    // The lock the recording that runs holds on its file.
    const int held = open(d.file("insdemo.ins").c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    expect_recording_refused(d);
    EXPECT_EQ(d.read("insdemo.ins"), "4800\t500\t;\r\n") << "the other run's lines stay";
    close(held);
    // Once that recording ends, the next one may start.
    EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "Down Alt-X n", "--", "mode=make"}).output, "exit 0\n");
    EXPECT_EQ(d.read("insdemo.ins"), "5000\t500\t;\r\n2D00\t500\t;\r\n316E\t500\t;\r\n");
}

// Two recordings that start together where no insdemo.ins exists yet: the one that created it
// holds its lock, and the second is refused without touching a line of it.
TEST(RecordingFile, ASecondRecordingIntoTheNewFileIsRefusedAndTheFirstKeptWhole) {
    vt::TempDir d;
    const std::string name = d.file("insdemo.ins");
    int err = 0;
    std::FILE *first = platform::create_for_recording(name.c_str(), err);
    ASSERT_NE(first, nullptr) << platform::error_text(err);
    ASSERT_EQ(platform::append_whole(first, "4800\t500\t;\r\n", 12), 0);
    expect_recording_refused(d);
    ASSERT_EQ(platform::append_whole(first, "5000\t500\t;\r\n", 12), 0);
    EXPECT_EQ(platform::close_stream(first), 0);
    EXPECT_EQ(d.read("insdemo.ins"), "4800\t500\t;\r\n5000\t500\t;\r\n");
}

// The lock of the file recorded into, new or old, is checked: held by another, or not to be
// had at all, no recording starts and nothing of an old file is emptied.
TEST(RecordingFile, AFileWhoseLockCannotBeHadIsNotRecordedInto) {
    struct Case {
        const char *what;
        bool exists;
        int lock_err;  // what the file's lock reports
        int err;       // what the recording's start reports
    };
    const Case cases[] = {
        {"a new file another run locked first", false, EWOULDBLOCK, platform::kBeingRecorded},
        {"an old file another run records into", true, EWOULDBLOCK, platform::kBeingRecorded},
        {"a new file, no locks", false, ENOLCK, ENOLCK},
        {"an old file, no locks", true, ENOLCK, ENOLCK},
    };
    for (const Case &c : cases) {
        vt::TempDir d;
        const std::string name = d.file("insdemo.ins");
        if (c.exists) d.write("insdemo.ins", "4800\t500\t;\r\n");
        // The directory's lock first, then the file's.
        platform::fail_file_step(platform::FileStep::Lock, c.lock_err, 1);
        int err = 0;
        std::FILE *f = platform::create_for_recording(name.c_str(), err);
        platform::clear_file_faults();
        EXPECT_EQ(f, nullptr) << c.what;
        if (f) platform::close_stream(f);
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(d.read("insdemo.ins"), c.exists ? "4800\t500\t;\r\n" : "") << c.what;
    }
}

TEST(RecordingFile, AFileWithAnotherNameIsLeftToItAndANewFileTakesTheName) {
    vt::TempDir d, elsewhere;
    elsewhere.write("keep.ins", "the other name's own lines\r\n");
    std::filesystem::create_hard_link(elsewhere.file("keep.ins"), d.file("insdemo.ins"));
    EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "Down Alt-X n", "--", "mode=make"}).output, "exit 0\n");
    EXPECT_EQ(elsewhere.read("keep.ins"), "the other name's own lines\r\n");
    EXPECT_EQ(d.read("insdemo.ins"), "5000\t500\t;\r\n2D00\t500\t;\r\n316E\t500\t;\r\n");
    struct stat st;
    ASSERT_EQ(stat(d.file("insdemo.ins").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// U and R with nothing to undo or redo are letters the editing loop passes over: recorded as
// every key read is.
TEST(RecordingFile, UAndRWithNothingToDoAreRecordedAsTyped) {
    vt::TempDir d;
    EXPECT_EQ(vt::render({"--dir", d.path(), "--type", "u r U R PgDn", "--", "mode=make"}).output,
              "stopped: waiting for a key\n");
    EXPECT_EQ(vt::printable(d.read("insdemo.ins")),
              vt::printable("1675\t500\t;\r\n1372\t500\t;\r\n1655\t500\t;\r\n1352\t500\t;\r\n5100\t500\t;\r\n"));
}

}  // namespace
