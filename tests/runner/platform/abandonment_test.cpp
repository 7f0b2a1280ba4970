#include "runner/platform/abandonment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using runner::platform::AbandonRegistry;
using runner::platform::AbandonStep;
using runner::platform::AbandonUndo;

TEST(Abandonment, UndoesWhatIsStillRegisteredNewestFirst) {
    AbandonRegistry registry;
    std::vector<std::string> undone;
    AbandonUndo home([&] { undone.push_back("home"); }, registry);
    AbandonUndo released([&] { undone.push_back("released"); }, registry);
    AbandonUndo child([&] { undone.push_back("child"); }, registry);
    released.reset();
    registry.abandon();
    EXPECT_EQ(undone, (std::vector<std::string>{"child", "home"}));
}

TEST(Abandonment, AMovedRegistrationIsUndoneOnceByItsNewOwner) {
    AbandonRegistry registry;
    int undone = 0;
    AbandonUndo first([&] { ++undone; }, registry);
    AbandonUndo second = std::move(first);
    first.reset();
    registry.abandon();
    EXPECT_EQ(undone, 1);
}

TEST(Abandonment, ADestroyedRegistrationIsNotUndone) {
    AbandonRegistry registry;
    int undone = 0;
    {
        AbandonUndo gone([&] { ++undone; }, registry);
    }
    registry.abandon();
    EXPECT_EQ(undone, 0);
}

// An undo that fails does not keep the older ones from running.
TEST(Abandonment, AFailingUndoDoesNotStopTheOthers) {
    AbandonRegistry registry;
    bool older_undone = false;
    AbandonUndo older([&] { older_undone = true; }, registry);
    AbandonUndo failing([] { throw std::runtime_error("cannot undo"); }, registry);
    registry.abandon();
    EXPECT_TRUE(older_undone);
}

// A step may hold a nested step of the same registry, as a resource's
// destructor running while its maker's step unwinds does.
TEST(Abandonment, StepsNestOnOneThread) {
    AbandonRegistry registry;
    int undone = 0;
    AbandonUndo registered;
    {
        AbandonStep outer(registry);
        AbandonStep inner(registry);
        registered = AbandonUndo([&] { ++undone; }, registry);
    }
    // Waits for ever (and the test times out) if the steps were not left.
    registry.abandon();
    EXPECT_EQ(undone, 1);
}

}  // namespace
