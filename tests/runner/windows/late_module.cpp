// A DLL that a case loads while it runs: it writes to standard output and
// starts a thread through its own import table, which the loader fills in
// only when the case loads it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

void write_line(const char* line) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(::lstrlenA(line)), &written, nullptr);
}

DWORD WINAPI thread_body(void*) {
    write_line("WriteFile on a thread that the module started\n");
    return 0;
}

}  // namespace

extern "C" __declspec(dllexport) int print_from_late_module() {
    write_line("WriteFile in a module loaded by the case\n");
    HANDLE thread = ::CreateThread(nullptr, 0, thread_body, nullptr, 0, nullptr);
    if (thread == nullptr) return 1;
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    return 0;
}
