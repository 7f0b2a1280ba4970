#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <utility>

#include "runner/platform/interruption.hpp"
#include "runner/platform/windows/interruption.hpp"

namespace runner::platform {
namespace {

// Set once and never freed: the handler may run while the process ends.
std::function<void()>* clean_up_action = nullptr;
std::atomic<bool> interrupted{false};

[[noreturn]] void end_with(unsigned status) {
    // Ends every thread where it stands, as a signal does on POSIX: nothing
    // of the run is flushed or destroyed after the clean-up.
    ::TerminateProcess(::GetCurrentProcess(), status);
    ::ExitProcess(status);
}

// The system calls this on a thread of its own, never inside a running one.
BOOL WINAPI on_console_event(DWORD event) {
    std::optional<unsigned> status = windows::interruption_exit_status(event);
    if (!status || clean_up_action == nullptr) return FALSE;
    // A second request while the clean-up runs ends the process at once.
    if (interrupted.exchange(true)) end_with(*status);
    (*clean_up_action)();
    end_with(*status);
}

}  // namespace

namespace windows {

std::optional<unsigned> interruption_exit_status(unsigned long event) {
    constexpr unsigned sighup = 1, sigint = 2, sigterm = 15;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: return 128 + sigint;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT: return 128 + sighup;
        case CTRL_SHUTDOWN_EVENT: return 128 + sigterm;
        default: return std::nullopt;
    }
}

bool deliver_console_event(unsigned long event) { return on_console_event(event) != FALSE; }

}  // namespace windows

void watch_interruptions(std::function<void()> clean_up) {
    if (clean_up_action != nullptr) return;
    clean_up_action = new std::function<void()>(std::move(clean_up));
    // Without the handler the events keep their usual effect: the process ends at once.
    if (!::SetConsoleCtrlHandler(on_console_event, TRUE)) {
        delete clean_up_action;
        clean_up_action = nullptr;
    }
}

void yield_to_interruption() {
    if (!interrupted.load()) return;
    for (;;) ::Sleep(INFINITE);
}

}  // namespace runner::platform
