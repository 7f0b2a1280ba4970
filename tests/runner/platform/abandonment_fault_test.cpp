// Steps and registrations of the abandonment registry whose allocations
// fail: each must leave the registry as it was, so that an abandonment still
// finds no step in progress and returns. A regression hangs in abandon();
// the test's CTest timeout turns that into a failure.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "runner/platform/abandonment.hpp"
#include "tests/runner/platform/failing_allocation.hpp"

namespace {

// The number of allocations the calling thread may still make before one
// fails; negative for no limit.
thread_local int allocations_left = -1;

void* allocate(std::size_t size) {
    if (allocations_left == 0) {
        allocations_left = -1;
        throw std::bad_alloc();
    }
    if (allocations_left > 0) --allocations_left;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void fail_allocation_after(int allowed) { allocations_left = allowed; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

using runner::platform::AbandonRegistry;
using runner::platform::AbandonStep;
using runner::platform::AbandonUndo;

TEST(AbandonmentUnderFailedAllocation, AStepWhoseAllocationFailsIsNotCounted) {
    AbandonRegistry registry;
    fail_allocation_after(0);
    EXPECT_THROW(AbandonStep step(registry), std::bad_alloc);
    int undone = 0;
    AbandonUndo registered([&] { ++undone; }, registry);
    registry.abandon();
    EXPECT_EQ(undone, 1);
}

// The thread that failed to enter a step holds none: its next step is a
// first one again, counted and left as any.
TEST(AbandonmentUnderFailedAllocation, TheThreadEntersAndLeavesLaterSteps) {
    AbandonRegistry registry;
    fail_allocation_after(0);
    EXPECT_THROW(AbandonStep step(registry), std::bad_alloc);
    {
        AbandonStep outer(registry);
        AbandonStep inner(registry);
    }
    registry.abandon();
    SUCCEED() << "abandon() returned";
}

// Every allocation of a registration failing in turn: none leaves an undo
// behind that would run, nor a step that would hold the abandonment.
TEST(AbandonmentUnderFailedAllocation, ARegistrationWhoseAllocationFailsIsNotRegistered) {
    AbandonRegistry registry;
    std::atomic<int> undone{0};
    int failed = 0;
    for (int allowed = 0; allowed < 16; ++allowed) {
        try {
            AbandonStep step(registry);
            fail_allocation_after(allowed);
            AbandonUndo registered([&] { ++undone; }, registry);
            fail_allocation_after(-1);
            registered.reset();
        } catch (const std::bad_alloc&) {
            ++failed;
        }
        fail_allocation_after(-1);
    }
    EXPECT_GT(failed, 0);
    registry.abandon();
    EXPECT_EQ(undone.load(), 0);
}

}  // namespace
