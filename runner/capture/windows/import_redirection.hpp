#pragma once

// Calls into the system made through import tables, taken over by the runner.
// Every module of the process (the program, the C runtime DLL and any other)
// reaches a function of another DLL through its import table, one entry per
// imported function, which the loader fills in. Pointing such an entry at a
// function of the runner's makes every call of that module go there.
namespace runner::capture::windows {

// From now on every loaded module's import of the system function `name`
// (as kernel32.dll exports it, however the module names the DLL) calls
// `replacement`, in modules loaded later too, through LoadLibrary or as one's
// dependency. The system DLLs themselves (ntdll, kernel32, kernelbase) keep
// theirs. Returns the system function itself, for the replacement to pass
// calls on to, or null when kernel32.dll has no such function (then nothing
// is redirected). A second call for one name keeps the first replacement.
// The system function itself, past any redirection, is
// platform/windows/system_function.hpp's.
void* redirect_imports(const char* name, void* replacement);

// As redirect_imports, for the function `name` of the loaded DLL `library` (an HMODULE)
// (the C runtime's, say): an import table entry is recognised by the address
// the loader put there.
void* redirect_library_imports(void* library, const char* name, void* replacement);

}  // namespace runner::capture::windows
