// Runs one command with its output discarded and prints, on standard output,
// its wall time in seconds and its peak resident size in KiB.
//
// The measurement is taken here rather than in the benchmark script because a
// child's peak resident size includes the memory of whoever forked it: from
// Python every child would read 13 MiB or more.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure_child COMMAND [ARGUMENT...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    int spawn_error = posix_spawnp(&child, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) {
        std::fprintf(stderr, "measure_child: cannot start %s (error %d)\n", argv[1], spawn_error);
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("measure_child: wait4");
        return 127;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    std::printf("%.9f %ld\n", elapsed.count(), usage.ru_maxrss);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
