// The platform's write loop, on a pipe that fills up and on a file.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "platform/files/write.h"
#include "support/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// A pipe whose write end does not block: far more than it holds makes the writer wait.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        EXPECT_EQ(::pipe2(fd, O_CLOEXEC), 0);
        ::fcntl(fd[1], F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
};

std::string many(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
    return s;
}

TEST(WriteAll, WaitsForAFullStreamUntilAllOfItIsTaken) {
    Pipe p;
    const std::string bytes = many(1 << 20);
    std::string got;
    bool full = false;
    std::thread reader([&] {
        // Reading begins once the pipe is full: the writer has met a full stream by then.
        const int room = ::fcntl(p.fd[0], F_GETPIPE_SZ);
        const auto until = Clock::now() + std::chrono::seconds(15);
        int queued = 0;
        while (::ioctl(p.fd[0], FIONREAD, &queued) == 0 && queued < room && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        full = queued >= room;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(p.fd[0], buf, sizeof buf)) > 0) got.append(buf, std::size_t(n));
    });
    EXPECT_EQ(platform::write_all(p.fd[1], bytes.data(), bytes.size()), 0);
    ::close(p.fd[1]);
    p.fd[1] = -1;
    reader.join();
    EXPECT_TRUE(full) << "the pipe never filled";
    EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes arrived";
}

// A stream nobody reads holds the writer only as long as the limit says.
TEST(WriteAll, GivesUpOnAFullStreamWhenTheTimeLimitRunsOut) {
    Pipe p;
    const std::string bytes = many(1 << 20);
    const auto start = Clock::now();
    EXPECT_EQ(platform::write_all(p.fd[1], bytes.data(), bytes.size(), 120), ETIMEDOUT);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(ms, 110);
    EXPECT_LT(ms, 5000) << "the limit was not kept";
}

TEST(WriteAll, AtAnOffsetLeavesTheFileOffsetAlone) {
    vt::TempDir d;
    d.write("f", "0123456789");
    const int fd = ::open(d.file("f").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::write_all_at(fd, "abc", 3, 4), 0);
    EXPECT_EQ(platform::write_all_at(fd, "XY", 2, 12), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);
    EXPECT_EQ(d.read("f"), std::string("0123abc789\0\0XY", 14));
}

TEST(WriteAll, AFailedWriteIsReported) {
    vt::TempDir d;
    d.write("f", "x");
    const int fd = ::open(d.file("f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::write_all(fd, "abc", 3), EBADF);
    EXPECT_EQ(platform::write_all_at(fd, "abc", 3, 0), EBADF);
    ::close(fd);
}

}  // namespace
