// The print operations on the plain C library: each in a process of its own,
// forked before this program has touched a stream, with standard output and
// standard error on one file (or standard error on /dev/full). Writes a record
// line per operation to standard output, straight to the descriptor.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/runner/capture/print_operations.hpp"

namespace {

struct Measured {
    long answer;
    int error;
};

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string read_all(int fd) {
    std::string text;
    char chunk[65536];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

[[noreturn]] void run_in_child(const print_operations::Operation& operation, int file, int result_pipe) {
    ::dup2(file, STDOUT_FILENO);
    if (operation.setting == print_operations::Setting::ErrorToFullUncaptured) {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDERR_FILENO);
    } else {
        ::dup2(file, STDERR_FILENO);
    }
    errno = print_operations::errno_before;
    Measured measured{};
    measured.answer = operation.run();
    measured.error = errno;
    std::fflush(stdout);
    std::fflush(stderr);
    (void)!::write(result_pipe, &measured, sizeof measured);
    std::_Exit(0);
}

bool measure(const print_operations::Operation& operation) {
    char path[] = "/tmp/print_operations_plain.XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0) return false;
    // Open for writing only, as a shell's redirection or a pipe is: perror
    // answers by how standard error is open.
    const int output = ::open(path, O_WRONLY);
    ::unlink(path);
    if (output < 0) return false;
    int ends[2];
    if (::pipe(ends) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(ends[0]);
        run_in_child(operation, output, ends[1]);
    }
    ::close(output);
    ::close(ends[1]);
    Measured measured{};
    const std::string result = read_all(ends[0]);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (result.size() != sizeof measured || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::memcpy(&measured, result.data(), sizeof measured);
    ::lseek(file, 0, SEEK_SET);
    std::string bytes = read_all(file);
    ::close(file);
    // Uncaptured, the runner's writes reach the console beside its reports.
    if (operation.setting == print_operations::Setting::ErrorToFullUncaptured) bytes.clear();
    return write_all(STDOUT_FILENO,
                     print_operations::record_line(operation.name,
                                                   print_operations::describe(measured.answer, measured.error, bytes)));
}

}  // namespace

int main() {
    for (const print_operations::Operation& operation : print_operations::operations)
        if (!measure(operation)) return 1;
    return 0;
}
