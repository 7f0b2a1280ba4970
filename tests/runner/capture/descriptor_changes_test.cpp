// A captured thread's writes when descriptor 1 is changed under them: a
// descriptor pointed elsewhere by the writer itself is written by that writer
// and stays captured for the others; one closed and opened again by any means
// is written as it now stands by everyone; once it is put back, every write
// is captured again.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        install_stream_capture();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        ASSERT_GE(saved_, 0);
        path_ = std::filesystem::temp_directory_path() / ("descriptor_changes." + std::to_string(::getpid()) + ".txt");
    }

    void TearDown() override {
        std::fflush(stdout);
        put_back();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    void put_back() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    int open_file() const { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }

    std::filesystem::path path_;
    int saved_ = -1;
};

TEST_F(StdoutChanges, ClosedAndOpenedAgainIsWrittenAsItStandsByEveryone) {
    // Each way of closing descriptor 1, then a file opened in its place.
    const struct {
        const char* name;
        void (*close_stdout)();
    } closers[] = {
        {"close", [] { ::close(STDOUT_FILENO); }},
        {"close_range", [] { ::close_range(STDOUT_FILENO, STDOUT_FILENO, 0); }},
        // Another stream on the same descriptor closes it too.
        {"fclose of a stream on descriptor 1", [] { std::fclose(::fdopen(STDOUT_FILENO, "w")); }},
    };
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.name);
        auto buffer = std::make_shared<CaptureBuffer>();
        {
            CaptureScope scope(buffer);
            std::printf("captured before\n");
            std::fflush(stdout);
            closer.close_stdout();
            ASSERT_EQ(open_file(), STDOUT_FILENO);
            std::printf("printf into the file\n");
            std::cout << "std::cout into the file\n";
            std::fflush(stdout);
            ASSERT_EQ(::dup2(saved_, STDOUT_FILENO), STDOUT_FILENO);
            std::printf("captured after\n");
        }
        EXPECT_EQ(read_file(path_), "printf into the file\nstd::cout into the file\n");
        EXPECT_EQ(buffer->contents(), "captured before\ncaptured after\n");
    }
}

TEST_F(StdoutChanges, ClosedAndTakenBySomethingElseThanAFile) {
    auto buffer = std::make_shared<CaptureBuffer>();
    int ends[2] = {-1, -1};
    {
        CaptureScope scope(buffer);
        std::fflush(stdout);
        ::close(STDOUT_FILENO);
        // The lowest free descriptors: the socket pair's first end lands on 1.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        ASSERT_EQ(ends[0], STDOUT_FILENO);
        std::printf("into the socket\n");
        std::fflush(stdout);
        put_back();
        std::printf("captured again\n");
    }
    ::shutdown(ends[1], SHUT_WR);
    EXPECT_EQ(read_all(ends[1]), "into the socket\n");
    ::close(ends[1]);
    EXPECT_EQ(buffer->contents(), "captured again\n");
}

TEST_F(StdoutChanges, PointedElsewhereByOneWriterStaysCapturedForTheOthers) {
    auto redirecting = std::make_shared<CaptureBuffer>();
    auto other = std::make_shared<CaptureBuffer>();
    {
        CaptureScope scope(redirecting);
        const int file = open_file();
        ASSERT_GE(file, 0);
        std::fflush(stdout);
        ASSERT_EQ(::dup2(file, STDOUT_FILENO), STDOUT_FILENO);
        ::close(file);
        std::printf("the redirecting writer's own\n");
        std::thread([other] {
            CaptureScope other_scope(other);
            std::printf("another writer's\n");
            std::cout << "another writer's std::cout\n";
        }).join();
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
        ASSERT_NE(std::freopen(path_.c_str(), "w", stdout), nullptr);
        std::printf("the reopener's own\n");
        std::thread([other] {
            CaptureScope other_scope(other);
            std::printf("another writer's\n");
        }).join();
        std::fflush(stdout);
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
        const pid_t child = ::vfork();
        if (child == 0) {
            ::dup2(file, STDOUT_FILENO);
            ::close(STDERR_FILENO);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(file);
        std::printf("the parent's, captured\n");
        std::cerr << "the parent's standard error, captured\n";
    }
    EXPECT_EQ(read_file(path_), "");
    EXPECT_EQ(buffer->contents(), "the parent's, captured\nthe parent's standard error, captured\n");
}

}  // namespace
}  // namespace runner::capture
