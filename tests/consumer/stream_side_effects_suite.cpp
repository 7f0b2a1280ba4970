// Cases that do to the standard streams what ordinary case code does: ask for
// their descriptors, write to those directly, redirect and restore them,
// reopen them, print wide text, change their buffering, synchronisation and
// error state, print from thread-exit destructors and from forked children.
// Each later case prints through every facility again, so a case that
// disturbed the streams for the others shows up as a missing line.
//
// The runner's reports must stay whole and each case's captured output must
// hold exactly what it printed. Cases run one at a time here, except the pair
// that checks a redirection while another case reports.

#include <fcntl.h>
#include <locale.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

// Prints one line through each print facility; the lines every case but the
// ones that disturb the streams leaves in its captured output.
void print_through_every_facility(const char* who) {
    std::printf("%s: printf\n", who);
    std::cout << who << ": std::cout\n";
    std::fprintf(stderr, "%s: fprintf(stderr)\n", who);
    std::cerr << who << ": std::cerr\n";
    std::wcout << L"wide std::wcout\n";
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file of the case's own that goes with the case.
struct ScratchFile {
    std::filesystem::path path;

    explicit ScratchFile(const char* name)
        : path(std::filesystem::temp_directory_path() /
               (std::string(name) + "." + std::to_string(::getpid()) + ".txt")) {}
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// Descriptor 1 pointed elsewhere for the scope, then put back.
class RedirectedStdout {
public:
    explicit RedirectedStdout(int target) : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(target, STDOUT_FILENO);
    }
    ~RedirectedStdout() { restore(); }

    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    int saved_;
};

std::atomic<bool> partner_reported{false};

}  // namespace

RUNNER_CASE(a_descriptors_stay_the_standard_ones) {
    RUNNER_ASSERT_EQ(::fileno(stdout), 1);
    RUNNER_ASSERT_EQ(::fileno(stderr), 2);
    const int copy = ::dup(::fileno(stdout));
    RUNNER_ASSERT(copy >= 0);
    ::close(copy);
    // Whatever the console is, these ask a real descriptor.
    errno = 0;
    (void)::isatty(::fileno(stdout));
    RUNNER_ASSERT(errno != EBADF);
    // Straight to the descriptor: not a print facility, so not captured, but not lost.
    const char direct[] = "[written straight to descriptor 1]\n";
    RUNNER_ASSERT_EQ(::write(::fileno(stdout), direct, sizeof direct - 1), static_cast<ssize_t>(sizeof direct - 1));
    print_through_every_facility("a");
}

RUNNER_CASE(b_redirect_and_restore_with_dup2) {
    ScratchFile file("b_redirect");
    const int target = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RUNNER_ASSERT(target >= 0);
    {
        RedirectedStdout redirected(target);
        std::printf("printf into the file\n");
        std::cout << "std::cout into the file\n";
        std::puts("puts into the file");
    }
    ::close(target);
    RUNNER_ASSERT_EQ(read_file(file.path), std::string("printf into the file\nstd::cout into the file\nputs into the file\n"));
    print_through_every_facility("b");
}

RUNNER_CASE(c_freopen_then_restore) {
    ScratchFile file("c_freopen");
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    RUNNER_ASSERT(std::freopen(file.path.c_str(), "w", stdout) != nullptr);
    std::printf("printf after freopen\n");
    std::cout << "std::cout after freopen\n";
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    RUNNER_ASSERT_EQ(read_file(file.path), std::string("printf after freopen\nstd::cout after freopen\n"));
    print_through_every_facility("c");
}

RUNNER_CASE(d_error_flag_then_clearerr) {
    // A write to a descriptor open only for reading fails and sets the error flag.
    const int read_only = ::open("/dev/null", O_RDONLY);
    RUNNER_ASSERT(read_only >= 0);
    {
        RedirectedStdout redirected(read_only);
        std::printf("lost, as in any program\n");
        std::fflush(stdout);
        RUNNER_ASSERT(std::ferror(stdout) != 0);
    }
    ::close(read_only);
    std::clearerr(stdout);
    RUNNER_ASSERT(std::ferror(stdout) == 0);
    print_through_every_facility("d");
}

RUNNER_CASE(e_wide_text) {
    // Wide text is converted by the thread's locale, as the C library's
    // streams convert it; a UTF-8 one for this thread alone, never freed,
    // as the streams convert with it afterwards.
    static const locale_t utf8 = ::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    RUNNER_ASSERT(utf8 != nullptr);
    const locale_t previous = ::uselocale(utf8);
    // A wide print answers the wide characters it wrote.
    RUNNER_ASSERT_EQ(std::wprintf(L"wprintf: caf\u00e9 %ls %d\n", L"\u00fcber", 42), 22);
    RUNNER_ASSERT(std::fputws(L"fputws to stderr: \u00df\n", stderr) >= 0);
    std::fwprintf(stderr, L"fwprintf to stderr: %lc\n", L'\u20ac');
    std::putwchar(L'\u00e5');
    std::putwchar(L'\n');
    std::wcout << L"std::wcout: \u65e5\u672c\n";
    std::wcerr << L"std::wcerr\n";
    std::wclog << L"std::wclog\n";
    ::uselocale(previous);
    // The streams are oriented wide for this case now, as in any program:
    // printf and fprintf fail, while the C++ streams still write (their
    // failure would stay in the stream objects that later cases share).
    // The next case starts with unoriented streams.
    print_through_every_facility("e");
}

RUNNER_CASE(f_unsynchronised_cpp_streams) {
    std::ios::sync_with_stdio(false);
    std::cout << "std::cout after sync_with_stdio(false)\n";
    std::printf("printf after sync_with_stdio(false)\n");
    print_through_every_facility("f");
}

RUNNER_CASE(g_fully_buffered_stdout) {
    static char buffer[BUFSIZ];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::printf("printf on a fully buffered stdout\n");
    print_through_every_facility("g");
}

RUNNER_CASE(h_key_destructor_prints_at_thread_end) {
    static pthread_key_t key;
    ::pthread_key_create(&key, [](void* value) {
        std::printf("%s\n", static_cast<const char*>(value));
        std::cout << std::string(600, 'k') << "\n";
    });
    std::thread([] { ::pthread_setspecific(key, "printed by a key destructor as the thread ends"); }).join();
    ::pthread_key_delete(key);
    print_through_every_facility("h");
}

// Threads that print from construction until they go out of scope, also
// when a check fails.
class PrintingSiblings {
public:
    explicit PrintingSiblings(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load()) {
                    std::printf("sibling\n");
                    std::cout << "sibling\n";
                    lines_ += 2;
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            });
        // They have printed before the constructor returns, however quickly
        // what follows is done.
        while (lines_.load() < 2 * count) std::this_thread::yield();
    }
    ~PrintingSiblings() { stop(); }

    int stop() {
        stop_ = true;
        for (std::thread& thread : threads_)
            if (thread.joinable()) thread.join();
        return lines_.load();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> lines_{0};
    std::vector<std::thread> threads_;
};

// Children forked without exec write to their descriptors, as any program's
// do, and end as any program does, ending only themselves; the siblings that
// print while the children are forked stay captured. (quick_exit rather than
// exit: a leak checker's exit hook in a sanitizer build would count the
// parent's threads' memory as lost in the child.)
RUNNER_CASE(i_fork_while_siblings_print) {
    const char* count_text = std::getenv("FORK_COUNT");
    const int forks = count_text != nullptr ? std::atoi(count_text) : 3;
    PrintingSiblings siblings(4);
    for (int i = 0; i < forks; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::printf("[child printf]\n");
            std::cout << "[child std::cout]" << std::endl;
            std::fprintf(stderr, "[child stderr]\n");
            std::fflush(nullptr);
            if (i % 2 == 0) std::quick_exit(0);
            ::_exit(0);
        }
        RUNNER_ASSERT(child > 0);
        int status = 0;
        RUNNER_ASSERT_EQ(::waitpid(child, &status, 0), child);
        RUNNER_ASSERT(WIFEXITED(status));
        RUNNER_ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    const int lines = siblings.stop();
    // The siblings' lines are captured; their number varies, so they are
    // counted here and left out of the report.
    std::printf("siblings printed %s lines\n", lines >= 8 ? "their" : "too few");
}

RUNNER_CASE(j_partner_of_the_redirection) {
    partner_reported = true;
    std::printf("partner\n");
}

// While this case holds descriptor 1 on a pipe, the partner case ends and
// the runner reports it: the report line must not land in the pipe.
RUNNER_CASE(k_redirected_while_another_case_reports) {
    int pipe_ends[2];
    RUNNER_ASSERT_EQ(::pipe2(pipe_ends, O_NONBLOCK), 0);
    std::string in_pipe;
    {
        RedirectedStdout redirected(pipe_ends[1]);
        std::printf("k into its pipe\n");
        std::fflush(stdout);
        for (int i = 0; i < 200 && !partner_reported; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Time for the partner's report line to be written, wherever it goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        redirected.restore();
        char chunk[4096];
        for (ssize_t got; (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
            in_pipe.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    RUNNER_ASSERT_EQ(in_pipe, std::string("k into its pipe\n"));
    print_through_every_facility("k");
}

RUNNER_CASE(z_later_case_still_captured) {
    print_through_every_facility("z");
    RUNNER_FAIL("fails, so that its captured output is shown");
}
