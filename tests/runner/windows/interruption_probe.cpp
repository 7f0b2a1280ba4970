// Watches for interruptions as a run does, then hands itself the console
// event named by its argument, as the system would on Ctrl+C and the like.
// The clean-up reports on standard error; "twice" interrupts it again.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "runner/platform/interruption.hpp"
#include "runner/platform/windows/interruption.hpp"

namespace {

// Straight to the handle: unbuffered, and no line-end translation.
void say(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "unwatched") {
        runner::platform::watch_interruptions([mode] {
            say("clean-up started\n");
            if (mode == "twice") runner::platform::windows::deliver_console_event(CTRL_BREAK_EVENT);
            say("clean-up finished\n");
        });
    }
    DWORD event = CTRL_C_EVENT;
    if (mode == "break" || mode == "twice") event = CTRL_BREAK_EVENT;
    if (mode == "close") event = CTRL_CLOSE_EVENT;
    if (mode == "shutdown") event = CTRL_SHUTDOWN_EVENT;
    if (mode == "other") event = 99;
    bool handled = runner::platform::windows::deliver_console_event(event);
    say(handled ? "returned after handling\n" : "left to the next handler\n");
    return 0;
}
