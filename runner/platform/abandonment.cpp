#include "runner/platform/abandonment.hpp"

#include <memory>

namespace runner::platform {
namespace {

// How deeply the current thread is nested in steps of one registry.
struct HeldSteps {
    const AbandonRegistry* registry;
    int depth;
    HeldSteps* next;
};

// A plain pointer to a list the steps themselves add to and take from, not a
// thread_local container: some C++ runtimes (mingw-w64's) run the destructors
// of thread_local objects after freeing their storage, and the heap does not
// survive that. Every step is left before its thread ends, so the list is
// empty by then.
thread_local HeldSteps* held_steps = nullptr;

int* held_depth(const AbandonRegistry* registry) {
    for (HeldSteps* held = held_steps; held != nullptr; held = held->next)
        if (held->registry == registry) return &held->depth;
    return nullptr;
}

void forget_steps(const AbandonRegistry* registry) {
    for (HeldSteps** link = &held_steps; *link != nullptr; link = &(*link)->next) {
        if ((*link)->registry == registry) {
            std::unique_ptr<HeldSteps> gone(*link);
            *link = gone->next;
            return;
        }
    }
}

}  // namespace

AbandonRegistry& AbandonRegistry::process() {
    static AbandonRegistry* registry = new AbandonRegistry;
    return *registry;
}

void AbandonRegistry::enter_step() {
    if (int* depth = held_depth(this)) {
        ++*depth;
        return;
    }
    // Made before the step is counted: an allocation that fails must leave
    // no step counted that nobody will leave, or an abandonment would wait
    // for it for ever.
    auto held = std::make_unique<HeldSteps>(HeldSteps{this, 1, held_steps});
    std::unique_lock lock(mutex_);
    // Once abandoning, the process is about to end; this thread waits for it.
    changed_.wait(lock, [this] { return !abandoning_; });
    ++steps_;
    held_steps = held.release();
}

void AbandonRegistry::leave_step() {
    int* depth = held_depth(this);
    if (depth == nullptr) return;
    if (--*depth > 0) return;
    forget_steps(this);
    std::lock_guard lock(mutex_);
    --steps_;
    changed_.notify_all();
}

std::uint64_t AbandonRegistry::add(std::function<void()> undo, const std::optional<Leftover>& leftover) {
    // Outside the lock: the watchdog may be slow to take its messages.
    std::uint64_t watchdog_id = leftover ? watch_leftover(*leftover) : 0;
    try {
        std::lock_guard lock(mutex_);
        std::uint64_t id = next_id_++;
        undos_.emplace(id, Registered{std::move(undo), watchdog_id});
        return id;
    } catch (...) {
        // Not registered here, so not with the watchdog either: its owner
        // fails to make the thing it was about to make.
        unwatch_leftover(watchdog_id);
        throw;
    }
}

void AbandonRegistry::remove(std::uint64_t id) {
    std::uint64_t watchdog_id = 0;
    {
        std::lock_guard lock(mutex_);
        auto found = undos_.find(id);
        if (found == undos_.end()) return;
        watchdog_id = found->second.watchdog_id;
        undos_.erase(found);
    }
    unwatch_leftover(watchdog_id);
}

void AbandonRegistry::abandon() {
    std::unique_lock lock(mutex_);
    if (abandoning_) {
        // Another thread is ending the process.
        changed_.wait(lock, [] { return false; });
    }
    abandoning_ = true;
    changed_.wait(lock, [this] { return steps_ == 0; });
    std::map<std::uint64_t, Registered> undos = std::move(undos_);
    undos_.clear();
    // Steps stay barred; the undos may take a while and need no lock.
    lock.unlock();
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
        try {
            undo->second.undo();
        } catch (...) {
            // One undo that fails must not keep the others from running.
        }
        // Undone here; the watchdog must not touch it again (a process group
        // id may be taken by another group once this one is gone).
        unwatch_leftover(undo->second.watchdog_id);
    }
}

AbandonStep::AbandonStep(AbandonRegistry& registry) : registry_(registry) { registry_.enter_step(); }

AbandonStep::~AbandonStep() { registry_.leave_step(); }

AbandonUndo::AbandonUndo(std::function<void()> undo, AbandonRegistry& registry)
    : registry_(&registry), id_(registry.add(std::move(undo), std::nullopt)) {}

AbandonUndo::AbandonUndo(std::function<void()> undo, const Leftover& leftover, AbandonRegistry& registry)
    : registry_(&registry), id_(registry.add(std::move(undo), leftover)) {}

AbandonUndo::AbandonUndo(AbandonUndo&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), id_(std::exchange(other.id_, 0)) {}

AbandonUndo& AbandonUndo::operator=(AbandonUndo&& other) noexcept {
    if (this != &other) {
        reset();
        registry_ = std::exchange(other.registry_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

AbandonUndo::~AbandonUndo() { reset(); }

void AbandonUndo::reset() {
    if (registry_ != nullptr && id_ != 0) registry_->remove(id_);
    registry_ = nullptr;
    id_ = 0;
}

}  // namespace runner::platform
