// A captured thread's writes when descriptor 1 is changed under them: a
// descriptor pointed elsewhere or closed by the writer itself is that
// writer's own and stays captured for the others; once it is put back, every
// write is captured again.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "runner/capture/capture.hpp"

namespace runner::capture {
namespace {

// Returns an empty string both for an empty file and for one that cannot be opened, so an expected
// "" means only that no text arrived.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads until end of input or an error, so it blocks for as long as the other end may still write.
// Only the bytes actually read are appended, since the chunk has no terminator.
std::string read_all(int fd) {
    std::string text;
    char chunk[256];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
    return text;
}

// Descriptor 1 as the test found it, put back however the test left it.
class StdoutChanges : public testing::Test {
protected:
    void SetUp() override {
        // Comes before descriptor 1 is duplicated, so the saved copy is of the descriptor as it
        // stands with capture installed.
        install_stream_capture();
        // Sends text still pending in the C library's buffer to the original descriptor, before a
        // test changes it.
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        // When this fails the test body is skipped but TearDown still runs; saved_ is then -1 and
        // nothing is put back.
        ASSERT_GE(saved_, 0);
        // The process id keeps test processes running side by side apart. Tests within one process
        // reuse the name, which works because the file is removed after each.
        path_ = std::filesystem::temp_directory_path() / ("descriptor_changes." + std::to_string(::getpid()) + ".txt");
    }

    void TearDown() override {
        // Flushed before the descriptor is put back, so leftover text goes where the test had
        // pointed it and not to the original output.
        std::fflush(stdout);
        put_back();
        // With an error code, removing a file the test never made does not throw.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    // Uses up the saved descriptor: a second call does nothing, so TearDown may follow a test that
    // has called it already. A test that must restore more than once calls dup2 on saved_ itself.
    void put_back() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    // Empties the file on each call. The caller owns the descriptor and closes it.
    int open_file() const { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }

    std::filesystem::path path_;
    int saved_ = -1;
};

TEST_F(StdoutChanges, ClosedByOneWriterIsClosedForThatWriterAlone) {
    // Each way of closing descriptor 1, or the stream on it.
    const struct {
        const char* name;
        int (*close_stdout)();
    } closers[] = {
        {"close", [] { return ::close(STDOUT_FILENO); }},
        {"close_range", [] { return ::close_range(STDOUT_FILENO, STDOUT_FILENO, 0); }},
        {"fclose(stdout)", [] { return std::fclose(stdout); }},
        // Another stream on the same descriptor closes it too.
        {"fclose of a stream on descriptor 1", [] { return std::fclose(::fdopen(STDOUT_FILENO, "w")); }},
    };
    // Each round gets fresh buffers but shares the file and the saved descriptor, so it must leave
    // descriptor 1 and both streams usable for the next.
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.name);
        auto closing = std::make_shared<CaptureBuffer>();
        auto other = std::make_shared<CaptureBuffer>();
        {
            CaptureScope scope(closing);
            std::printf("captured before\n");
            // Empties the stream while its descriptor is still open; a bare close would leave the
            // line in the buffer.
            std::fflush(stdout);
            ASSERT_EQ(closer.close_stdout(), 0);
            // A file opened next does not take the descriptor...
            const int file = open_file();
            ASSERT_GE(file, 0);
            EXPECT_NE(file, STDOUT_FILENO);
            ::close(file);
            // ...which the closing writer finds closed, its prints refused...
            errno = 0;
            // errno is cleared first, so the EBADF checked next can only come from this write.
            EXPECT_EQ(::write(STDOUT_FILENO, "x", 1), -1);
            EXPECT_EQ(errno, EBADF);
            EXPECT_LT(std::printf("refused\n"), 0);
            std::cout << "refused std::cout\n" << std::flush;
            EXPECT_TRUE(std::cout.bad());
            // std::cout is one object for all threads: left in its bad state, it would also refuse
            // the other writer's text below.
            std::cout.clear();
            // ...while every other writer stays captured.
            std::thread([other] {
                // A scope covers the thread that creates it, so the new thread needs its own to
                // write into the other buffer.
                CaptureScope other_scope(other);
                std::printf("another writer's\n");
                std::cout << "another writer's std::cout\n";
            }).join();
            // Not put_back, which would close saved_ and leave the next round nothing to restore
            // from.
            ASSERT_EQ(::dup2(saved_, STDOUT_FILENO), STDOUT_FILENO);
            // The refused printf set the stream's error flag, which would otherwise outlast the
            // restored descriptor.
            std::clearerr(stdout);
            std::printf("captured once put back\n");
        }
        // The file was opened but never written: neither writer's text may leak into it while
        // descriptor 1 is closed.
        EXPECT_EQ(read_file(path_), "");
        EXPECT_EQ(other->contents(), "another writer's\nanother writer's std::cout\n");
        EXPECT_EQ(closing->contents(), "captured before\ncaptured once put back\n");
    }
}

TEST_F(StdoutChanges, ClosedTwiceByOneWriterIsAlreadyClosed) {
    auto buffer = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(buffer);
        std::fflush(stdout);
        ASSERT_EQ(::close(STDOUT_FILENO), 0);
        errno = 0;
        // The second close must fail as it would on any closed descriptor, although other writers
        // are still captured.
        EXPECT_EQ(::close(STDOUT_FILENO), -1);
        EXPECT_EQ(errno, EBADF);
        // A socket pair made now lands elsewhere: the lowest free descriptors are above the standard ones.
        int ends[2] = {-1, -1};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        EXPECT_GT(ends[0], STDERR_FILENO);
        // Sixteen is the length of the text without its terminating zero. The shutdown that
        // follows gives read_all its end of input; without it the read would wait forever.
        ASSERT_EQ(::write(ends[1], "through the pair", 16), 16);
        ::shutdown(ends[1], SHUT_WR);
        EXPECT_EQ(read_all(ends[0]), "through the pair");
        ::close(ends[0]);
        ::close(ends[1]);
        // This is the last restore in the test, so the saved descriptor can be given up; TearDown
        // then finds -1.
        put_back();
        std::printf("captured again\n");
    }
    EXPECT_EQ(buffer->contents(), "captured again\n");
}

// A closed descriptor is the closing writer's to open again, with dup2.
TEST_F(StdoutChanges, ClosedThenPointedAtAFileByTheCloser) {
    auto closing = std::make_shared<CaptureBuffer>();
    auto other = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(closing);
        std::fflush(stdout);
        ASSERT_EQ(::close(STDOUT_FILENO), 0);
        // The file gets a number other than 1 even now. Were it 1, the dup2 below would do nothing
        // and closing file would close descriptor 1 again.
        const int file = open_file();
        ASSERT_GE(file, 0);
        ASSERT_EQ(::dup2(file, STDOUT_FILENO), STDOUT_FILENO);
        ::close(file);
        std::printf("the closer's own\n");
        std::thread([other] {
            CaptureScope other_scope(other);
            std::printf("another writer's\n");
        }).join();
        // The closer's line may still sit in the stream's buffer. Flushing after the descriptor is
        // put back would send it to the capture instead of the file.
        std::fflush(stdout);
        put_back();
        std::printf("captured once put back\n");
    }
    EXPECT_EQ(read_file(path_), "the closer's own\n");
    EXPECT_EQ(other->contents(), "another writer's\n");
    EXPECT_EQ(closing->contents(), "captured once put back\n");
}

TEST_F(StdoutChanges, PointedElsewhereByOneWriterStaysCapturedForTheOthers) {
    auto redirecting = std::make_shared<CaptureBuffer>();
    auto other = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(redirecting);
        const int file = open_file();
        ASSERT_GE(file, 0);
        std::fflush(stdout);
        // Replaces descriptor 1 in one step, with no close before it. The file stays open through
        // descriptor 1 after its first number is closed.
        ASSERT_EQ(::dup2(file, STDOUT_FILENO), STDOUT_FILENO);
        ::close(file);
        std::printf("the redirecting writer's own\n");
        std::thread([other] {
            CaptureScope other_scope(other);
            std::printf("another writer's\n");
            std::cout << "another writer's std::cout\n";
        }).join();
        // The same order as on the way in: flush while descriptor 1 still names the file, then
        // restore it.
        std::fflush(stdout);
        ASSERT_EQ(::dup2(saved_, STDOUT_FILENO), STDOUT_FILENO);
        std::printf("captured once put back\n");
    }
    EXPECT_EQ(read_file(path_), "the redirecting writer's own\n");
    EXPECT_EQ(other->contents(), "another writer's\nanother writer's std::cout\n");
    EXPECT_EQ(redirecting->contents(), "captured once put back\n");
}

TEST_F(StdoutChanges, ReopenedWithFreopenIsTheReopenersOwn) {
    auto reopening = std::make_shared<CaptureBuffer>();
    auto other = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(reopening);
        // Opens the file by itself, so open_file is not needed, and "w" empties it. A null result
        // would mean the stream is no longer usable.
        ASSERT_NE(std::freopen(path_.c_str(), "w", stdout), nullptr);
        std::printf("the reopener's own\n");
        std::thread([other] {
            CaptureScope other_scope(other);
            std::printf("another writer's\n");
        }).join();
        std::fflush(stdout);
        // The stream keeps working after this: only the descriptor beneath it changes, so the next
        // printf is captured without another freopen.
        ASSERT_EQ(::dup2(saved_, STDOUT_FILENO), STDOUT_FILENO);
        std::printf("captured once put back\n");
    }
    EXPECT_EQ(read_file(path_), "the reopener's own\n");
    EXPECT_EQ(other->contents(), "another writer's\n");
    EXPECT_EQ(reopening->contents(), "captured once put back\n");
}

// A child made by vfork shares the parent's memory but not its descriptors:
// pointing its own descriptor 1 elsewhere leaves the parent's writes captured.
TEST_F(StdoutChanges, AVforkedChildsRedirectionIsNotTheParents) {
    auto buffer = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(buffer);
        const int file = open_file();
        ASSERT_GE(file, 0);
        // The parent stands still until the child exits, so the child's changes are over before
        // the parent prints. The child leaves with _exit because exit would flush stream buffers
        // it shares with the parent.
        const pid_t child = ::vfork();
        if (child == 0) {
            ::dup2(file, STDOUT_FILENO);
            ::close(STDERR_FILENO);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        // Collects the child, so that no finished process is left behind for later tests.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(file);
        std::printf("the parent's, captured\n");
        // The child closed its own descriptor 2, so this line checks standard error as the printf
        // checks descriptor 1.
        std::cerr << "the parent's standard error, captured\n";
    }
    // The child pointed its descriptor at the file but wrote nothing, so any text here would be
    // the parent's, gone astray.
    EXPECT_EQ(read_file(path_), "");
    EXPECT_EQ(buffer->contents(), "the parent's, captured\nthe parent's standard error, captured\n");
}

}  // namespace
}  // namespace runner::capture
