// Watches for interruptions as a run does, then hands itself the console
// event named by its argument, as the system would on Ctrl+C and the like.
// The clean-up reports on standard error; "twice" interrupts it again.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <string>

#include "runner/platform/interruption.hpp"
#include "runner/platform/interruption.windows.hpp"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "unwatched") {
        runner::platform::watch_interruptions([mode] {
            std::fputs("clean-up started\n", stderr);
            if (mode == "twice") runner::platform::windows::deliver_console_event(CTRL_BREAK_EVENT);
            std::fputs("clean-up finished\n", stderr);
        });
    }
    DWORD event = CTRL_C_EVENT;
    if (mode == "break" || mode == "twice") event = CTRL_BREAK_EVENT;
    if (mode == "close") event = CTRL_CLOSE_EVENT;
    if (mode == "shutdown") event = CTRL_SHUTDOWN_EVENT;
    if (mode == "other") event = 99;
    bool handled = runner::platform::windows::deliver_console_event(event);
    std::fputs(handled ? "returned after handling\n" : "left to the next handler\n", stderr);
    return 0;
}
