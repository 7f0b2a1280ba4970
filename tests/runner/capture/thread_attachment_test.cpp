// The per-thread attachment and the thread-start hook together, as capture
// uses them, on every platform: a hook's function sets the new thread's
// attachment before the thread's own function runs, however it is started.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "runner/capture/thread_start_hooks.hpp"

namespace runner::capture {
namespace {

// Checks that threads inherit the attachment, a per-thread pointer, of the thread that starts
// them. The hook runs in the starting thread, reads its attachment there and returns a function
// that sets the same pointer in the new thread, or an empty function when there is nothing to hand
// over. The fixture installs the hook before each test and afterwards removes it and clears the
// test thread's attachment, since both would otherwise last into the next test.
std::function<void()> hand_over_attachment() {
    const void* value = thread_attachment();
    if (value == nullptr) return {};
    return [value] { attach_to_thread(value); };
}

class ThreadAttachment : public testing::Test {
protected:
    void SetUp() override { on_every_thread_start(hand_over_attachment); }
    void TearDown() override {
        on_every_thread_start(nullptr);
        attach_to_thread(nullptr);
    }
};

const int marker = 7;

TEST_F(ThreadAttachment, EveryWayOfStartingAThreadGetsTheStartingThreadsAttachment) {
    attach_to_thread(&marker);
    const void* in_thread = nullptr;
    const void* in_jthread = nullptr;
    const void* in_grandchild = nullptr;
    std::thread([&] { in_thread = thread_attachment(); }).join();
    std::jthread([&] { in_jthread = thread_attachment(); }).join();
    const void* in_async = std::async(std::launch::async, [] { return thread_attachment(); }).get();
    // The middle thread never attaches anything itself, so the grandchild sees the marker only if
    // an inherited attachment is handed on again.
    std::thread([&] { std::thread([&] { in_grandchild = thread_attachment(); }).join(); }).join();
    EXPECT_EQ(in_thread, &marker);
    EXPECT_EQ(in_jthread, &marker);
    EXPECT_EQ(in_async, &marker);
    EXPECT_EQ(in_grandchild, &marker);
    EXPECT_EQ(thread_attachment(), &marker);
}

TEST_F(ThreadAttachment, ANewThreadStartsWithoutOneWhenNothingIsHandedOver) {
    // Starts non-null, so a null afterwards must have been written by the thread.
    const void* in_thread = &marker;
    std::thread([&] { in_thread = thread_attachment(); }).join();
    EXPECT_EQ(in_thread, nullptr);
    on_every_thread_start(nullptr);
    attach_to_thread(&marker);
    in_thread = &marker;
    std::thread([&] { in_thread = thread_attachment(); }).join();
    EXPECT_EQ(in_thread, nullptr);
}

}  // namespace
}  // namespace runner::capture
