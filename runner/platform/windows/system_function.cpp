#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "runner/platform/windows/system_function.hpp"

namespace runner::platform::windows {

void* system_function(const char* name) {
    // Looked up on the first call, which comes before any import is pointed
    // elsewhere: GetModuleHandle takes the loader's lock, which a redirected
    // import called from a DLL's initialisation already holds.
    static const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<void*>(::GetProcAddress(kernel32, name));
}

}  // namespace runner::platform::windows
