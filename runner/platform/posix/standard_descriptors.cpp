#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "runner/platform/standard_descriptors.hpp"

namespace runner::platform {

void hold_standard_descriptors() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Open for the other direction: reads of standard input and writes of
        // the outputs keep failing with "bad file descriptor".
        int placeholder = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (placeholder < 0 || placeholder == fd) continue;
        ::dup2(placeholder, fd);
        ::close(placeholder);
    }
}

}  // namespace runner::platform
