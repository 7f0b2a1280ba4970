#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "runner/platform/directory_tree.hpp"
#include "runner/platform/worker_process.hpp"

namespace runner::platform {

// Here a worker would be this program started again with a private channel;
// until that exists, no worker starts and the owner runs the cases itself.

std::string WorkerEnd::describe() const {
    if (!signalled) return "ended with status " + std::to_string(number);
    return "was ended by signal " + std::to_string(number);
}

WorkerProcess::WorkerProcess(WorkerProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      events_(std::exchange(other.events_, -1)),
      notes_(std::exchange(other.notes_, -1)) {}

WorkerProcess& WorkerProcess::operator=(WorkerProcess&& other) noexcept {
    id_ = std::exchange(other.id_, 0);
    events_ = std::exchange(other.events_, -1);
    notes_ = std::exchange(other.notes_, -1);
    return *this;
}

WorkerProcess::~WorkerProcess() = default;

Result<WorkerProcess, IoError> WorkerProcess::start(const std::function<int()>& /*body*/) {
    return Err{IoError::custom(IoErrorKind::Unsupported, "no worker process on this platform")};
}

bool WorkerProcess::wait(std::string& /*events*/, std::string& /*notes*/,
                         std::optional<std::chrono::steady_clock::time_point> /*deadline*/) {
    return true;
}

void WorkerProcess::acknowledge() {}

void WorkerProcess::kill() {}

bool wait_for_owner() { return false; }

WorkerEnd WorkerProcess::reap() { return {}; }

bool send_event_bytes(std::string_view /*bytes*/) { return false; }

void send_note_bytes(const char* /*bytes*/, std::size_t /*size*/) {}

bool can_start_workers() { return false; }

bool is_worker_process() { return false; }

const char* signal_name(int number) {
    switch (number) {
        case SIGINT: return "SIGINT";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGFPE: return "SIGFPE";
        case SIGSEGV: return "SIGSEGV";
        case SIGTERM: return "SIGTERM";
        default: return "";
    }
}

bool debugger_attached() { return ::IsDebuggerPresent() != 0; }

void undo_leftover(const Leftover& leftover) {
    if (leftover.kind == Leftover::Kind::Tree && !leftover.tree.empty()) remove_tree(leftover.tree);
}

void send_leftovers_to(LeftoverSink /*sink*/) {}

void catch_fatal_signals(void (* /*on_crash*/)(int number)) {}

void give_thread_signal_stack() {}

void end_process_now(int status) { std::_Exit(status); }

}  // namespace runner::platform

namespace runner::platform {

void wait_for_process_end() {
    for (;;) ::Sleep(INFINITE);
}

}  // namespace runner::platform
