#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "runner/platform/watchdog.hpp"

namespace runner::platform {

// What cases hold that must not outlive an abandoned case: a temporary home,
// a child process group. A case registers how to undo such a thing while it
// holds it and drops the registration when it releases the thing itself. When
// a run ends while cases still run (fail-fast, an output error, a fatal runner
// failure, an interrupting signal), the runner undoes everything still
// registered, newest first, before the process leaves.
//
// Making a thing and registering its undo must look like one step to an
// abandonment, and so must undoing it and dropping the registration: otherwise
// a thing made just before the abandonment, or half removed by its owner,
// would be left behind. Such steps run inside abandon_safe(). An abandonment
// waits for the steps in progress; a step that would start after it waits for
// ever instead, since the process is about to end.
class AbandonRegistry {
public:
    AbandonRegistry() = default;
    AbandonRegistry(const AbandonRegistry&) = delete;
    AbandonRegistry& operator=(const AbandonRegistry&) = delete;

    // The registry of this process. Never destroyed: an interrupting signal
    // may end the process while static objects are being destroyed.
    static AbandonRegistry& process();

    // Undoes everything registered, newest first. Runs once: the first caller
    // does it and returns, to end the process; a later caller waits for ever.
    // Never call it inside a step.
    void abandon();

private:
    friend class AbandonStep;
    friend class AbandonUndo;

    void enter_step();
    void leave_step();
    std::uint64_t add(std::function<void()> undo, const std::optional<Leftover>& leftover);
    void remove(std::uint64_t id);

    struct Registered {
        std::function<void()> undo;
        std::uint64_t watchdog_id = 0;  // its registration with the watchdog, if any
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Registered> undos_;
    std::uint64_t next_id_ = 1;
    int steps_ = 0;  // threads inside a step
    bool abandoning_ = false;
};

// One step, for as long as it lives; a thread may nest steps of one registry.
class AbandonStep {
public:
    explicit AbandonStep(AbandonRegistry& registry = AbandonRegistry::process());
    ~AbandonStep();
    AbandonStep(const AbandonStep&) = delete;
    AbandonStep& operator=(const AbandonStep&) = delete;

private:
    AbandonRegistry& registry_;
};

// Runs `step` as one step of the process's registry.
template <class Step>
decltype(auto) abandon_safe(Step&& step) {
    AbandonStep guard;
    return std::forward<Step>(step)();
}

// A registered undo; it runs only if the run is abandoned while the object
// lives. Create it and destroy it (or reset it) inside a step.
class AbandonUndo {
public:
    AbandonUndo() = default;
    explicit AbandonUndo(std::function<void()> undo, AbandonRegistry& registry = AbandonRegistry::process());
    // Also tells the watchdog (watchdog.hpp) what `undo` undoes, so that it is
    // undone even when the process ends in a way that no code of it sees.
    AbandonUndo(std::function<void()> undo, const Leftover& leftover,
                AbandonRegistry& registry = AbandonRegistry::process());
    AbandonUndo(AbandonUndo&& other) noexcept;
    AbandonUndo& operator=(AbandonUndo&& other) noexcept;
    AbandonUndo(const AbandonUndo&) = delete;
    AbandonUndo& operator=(const AbandonUndo&) = delete;
    ~AbandonUndo();

    // Drops the registration; the undo will not run.
    void reset();

private:
    AbandonRegistry* registry_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace runner::platform
