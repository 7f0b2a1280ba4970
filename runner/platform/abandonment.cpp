#include "runner/platform/abandonment.hpp"

#include <vector>

namespace runner::platform {
namespace {

// How deeply the current thread is nested in steps, per registry.
thread_local std::vector<std::pair<const AbandonRegistry*, int>> held_steps;

int* held_depth(const AbandonRegistry* registry) {
    for (auto& [held, depth] : held_steps)
        if (held == registry) return &depth;
    return nullptr;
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
    std::unique_lock lock(mutex_);
    // Once abandoning, the process is about to end; this thread waits for it.
    changed_.wait(lock, [this] { return !abandoning_; });
    ++steps_;
    held_steps.emplace_back(this, 1);
}

void AbandonRegistry::leave_step() {
    int* depth = held_depth(this);
    if (depth == nullptr) return;
    if (--*depth > 0) return;
    std::erase_if(held_steps, [this](const auto& held) { return held.first == this; });
    std::lock_guard lock(mutex_);
    --steps_;
    changed_.notify_all();
}

std::uint64_t AbandonRegistry::add(std::function<void()> undo) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = next_id_++;
    undos_.emplace(id, std::move(undo));
    return id;
}

void AbandonRegistry::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    undos_.erase(id);
}

void AbandonRegistry::abandon() {
    std::unique_lock lock(mutex_);
    if (abandoning_) {
        // Another thread is ending the process.
        changed_.wait(lock, [] { return false; });
    }
    abandoning_ = true;
    changed_.wait(lock, [this] { return steps_ == 0; });
    std::map<std::uint64_t, std::function<void()>> undos = std::move(undos_);
    undos_.clear();
    // Steps stay barred; the undos may take a while and need no lock.
    lock.unlock();
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
        try {
            undo->second();
        } catch (...) {
            // One undo that fails must not keep the others from running.
        }
    }
}

AbandonStep::AbandonStep(AbandonRegistry& registry) : registry_(registry) { registry_.enter_step(); }

AbandonStep::~AbandonStep() { registry_.leave_step(); }

AbandonUndo::AbandonUndo(std::function<void()> undo, AbandonRegistry& registry)
    : registry_(&registry), id_(registry.add(std::move(undo))) {}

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
