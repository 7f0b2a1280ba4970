#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <limits>
#include <utility>

#include "runner/platform/thread.hpp"

namespace runner::platform {

struct ThreadHandle::State {
    pthread_t thread{};
    std::string name;
    std::function<void()> body;
    bool ended_by_exception = false;
    bool joined = false;
};

namespace {

// The process's first thread is whichever thread initialises this.
const pthread_t first_thread = pthread_self();

void* thread_main(void* raw) {
    // The starter's reference keeps State alive; this one is released at the end.
    auto* state_ref = static_cast<std::shared_ptr<ThreadHandle::State>*>(raw);
    std::shared_ptr<ThreadHandle::State> state = std::move(*state_ref);
    delete state_ref;
    state->ended_by_exception = run_named_body(state->name, state->body);
    return nullptr;
}

// The smallest stack the system gives a thread of this program. glibc
// carves a thread's static thread-local storage and its descriptor out of the
// stack it is given, so its own minimum lies above PTHREAD_STACK_MIN by that
// much; it tells it through __pthread_get_minstack, which is not a public
// interface and so is looked up at run time.
std::size_t system_minimum_stack(const pthread_attr_t& attributes) {
    using MinimumQuery = std::size_t (*)(const pthread_attr_t*);
    static const auto query = reinterpret_cast<MinimumQuery>(::dlsym(RTLD_DEFAULT, "__pthread_get_minstack"));
    const auto fallback = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    return query != nullptr ? std::max(query(&attributes), fallback) : fallback;
}

// The smallest size that refused sizes were raised to so far (see create_thread).
std::atomic<std::size_t> accepted_stack_floor{0};

// Creates the thread with at least `stack_size` bytes of stack, and no less
// than the system's minimum. A size the system still refuses as too small is
// raised a page at a time until it is accepted. Returns an errno value, 0 on
// success.
int create_thread(pthread_t& thread, std::size_t stack_size, void* argument) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The stack is rounded up to whole pages and gets a guard page below it.
    // A size for which that no longer fits in a size_t would wrap round to a
    // tiny stack; the system answers a size just below that, which it cannot
    // map either, with EAGAIN, and so does this.
    const std::size_t largest = std::numeric_limits<std::size_t>::max() - (2 * page - 1);
    if (stack_size > largest) return EAGAIN;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    std::size_t size = std::max({stack_size, system_minimum_stack(attributes), accepted_stack_floor.load()});
    size = (size + page - 1) / page * page;
    const std::size_t first_try = size;
    constexpr int most_raises = 4096;
    int error = 0;
    for (int raises = 0;; ++raises) {
        error = pthread_attr_setstacksize(&attributes, size);
        if (error == 0) error = pthread_create(&thread, &attributes, thread_main, argument);
        if (error != EINVAL || raises == most_raises || size > largest - page) break;
        size += page;
    }
    pthread_attr_destroy(&attributes);
    if (error == 0 && size > first_try) accepted_stack_floor = size;
    return error;
}

}  // namespace

namespace {

// A plain pointer to the name the thread's starter owns, not a thread_local
// string: some C++ runtimes (mingw-w64's) run the destructors of thread_local
// objects after freeing their storage, and the heap does not survive that.
thread_local const std::string* current_name = nullptr;

}  // namespace

void keep_thread_name(const std::string* name) { current_name = name; }
const std::string* kept_thread_name() { return current_name; }

// pthread_exit unwinds the thread's stack, which destroys every watch on it.
ThreadEndWatch::ThreadEndWatch(std::function<void()> on_end) : on_end_(std::move(on_end)) {}
ThreadEndWatch::~ThreadEndWatch() = default;
void ThreadEndWatch::run_ended() const {}
void run_thread_end_watches() {}

ThreadHandle::ThreadHandle() = default;
ThreadHandle::ThreadHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
ThreadHandle::ThreadHandle(ThreadHandle&&) noexcept = default;
ThreadHandle& ThreadHandle::operator=(ThreadHandle&& other) noexcept {
    if (this != &other) {
        if (joinable()) pthread_detach(state_->thread);
        state_ = std::move(other.state_);
    }
    return *this;
}
ThreadHandle::~ThreadHandle() {
    if (joinable()) pthread_detach(state_->thread);
}

bool ThreadHandle::joinable() const { return state_ && !state_->joined; }

bool ThreadHandle::join() {
    if (!joinable()) return false;
    pthread_join(state_->thread, nullptr);
    state_->joined = true;
    return state_->ended_by_exception;
}

Result<ThreadHandle, IoError> start_thread(std::string name, std::size_t stack_size, std::function<void()> body) {
    auto state = std::make_shared<ThreadHandle::State>();
    state->name = std::move(name);
    state->body = std::move(body);

    auto* state_ref = new std::shared_ptr<ThreadHandle::State>(state);
    int error = create_thread(state->thread, stack_size, state_ref);
    if (error != 0) {
        delete state_ref;
        return Err{IoError::from_os(error)};
    }
    return ThreadHandle(std::move(state));
}

bool is_first_thread() { return pthread_equal(pthread_self(), first_thread) != 0; }

void set_os_thread_name(const std::string& name) {
    // The kernel keeps at most 15 bytes plus the terminator.
    std::string os_name = name.substr(0, 15);
    pthread_setname_np(pthread_self(), os_name.c_str());
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

std::size_t logical_processor_count() {
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace runner::platform
