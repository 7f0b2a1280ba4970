// Crashes the way a faulty Windows program does: it writes to its outputs,
// then touches memory it may not touch. Nothing handles the access
// violation, so the process ends with 0xC0000005, unless a crash dialog or a
// debugger started for it keeps it, or its outputs, alive.

#include <cstdint>
#include <cstdio>

int main() {
    std::fputs("about to crash\n", stdout);
    std::fputs("about to crash\n", stderr);
    std::fflush(nullptr);
    // Read from a volatile, so that the compiler cannot tell the address is null.
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
    return 0;
}
