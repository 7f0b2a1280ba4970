#include "runner/capture/thread_start_hooks.hpp"

#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "runner/platform/posix/next_definition.hpp"

namespace runner::capture {
namespace {

// What the hook hands from a thread to the threads it starts.
thread_local int handed_value = 0;
std::atomic<int> hook_calls{0};

std::function<void()> hand_over_value() {
    ++hook_calls;
    if (handed_value == 0) return {};
    return [value = handed_value] { handed_value = value; };
}

class ThreadStart : public testing::Test {
protected:
    void SetUp() override { on_every_thread_start(hand_over_value); }
    void TearDown() override {
        on_every_thread_start(nullptr);
        handed_value = 0;
    }
};

TEST_F(ThreadStart, EveryWayOfStartingAThreadHandsOverBeforeTheThreadRuns) {
    handed_value = 7;
    int in_thread = 0;
    int in_jthread = 0;
    int in_grandchild = 0;
    std::thread([&] { in_thread = handed_value; }).join();
    std::jthread([&] { in_jthread = handed_value; }).join();
    int in_async = std::async(std::launch::async, [] { return handed_value; }).get();
    std::thread([&] { std::thread([&] { in_grandchild = handed_value; }).join(); }).join();
    EXPECT_EQ(in_thread, 7);
    EXPECT_EQ(in_jthread, 7);
    EXPECT_EQ(in_async, 7);
    EXPECT_EQ(in_grandchild, 7);
}

TEST_F(ThreadStart, ThreadsOfAThreadWithNothingToHandOverStartAsUsual) {
    const int calls_before = hook_calls.load();
    int in_thread = -1;
    std::thread([&] { in_thread = handed_value; }).join();
    EXPECT_EQ(in_thread, 0);
    EXPECT_EQ(hook_calls.load(), calls_before + 1);
}

TEST_F(ThreadStart, NoHookIsCalledOnceItIsRemoved) {
    on_every_thread_start(nullptr);
    const int calls_before = hook_calls.load();
    handed_value = 7;
    int in_thread = 0;
    std::thread([&] { in_thread = handed_value; }).join();
    EXPECT_EQ(hook_calls.load(), calls_before);
    EXPECT_EQ(in_thread, 0);
}

// The definitions the runner's own functions forward to: a sanitizer's
// interceptor when the program has one (GCC's in its shared runtime, Clang's
// linked into the program), else the C library's; never the runner's own
// definition, which would call itself.
TEST(NextDefinition, IsTheInterceptorWhenThereIsOneElseTheCLibrarys) {
    // This program's pthread_create is the runner's, which the hooks above use.
    void* const own = reinterpret_cast<void*>(&::pthread_create);
    void* const next = platform::posix::next_definition_of("pthread_create");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, own);
    void* const interceptor = ::dlsym(RTLD_DEFAULT, "__interceptor_pthread_create");
    if (interceptor != nullptr) {
        EXPECT_EQ(next, interceptor);
    } else {
        EXPECT_EQ(next, ::dlsym(RTLD_NEXT, "pthread_create"));
    }
    EXPECT_EQ(platform::posix::next_definition_of("no_such_function_anywhere"), nullptr);
}

}  // namespace
}  // namespace runner::capture
