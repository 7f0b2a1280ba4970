#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <psapi.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "runner/capture/windows/import_redirection.hpp"
#include "runner/platform/windows/system_function.hpp"

namespace runner::capture::windows {
namespace {

struct Redirection {
    const char* name = nullptr;
    void* replacement = nullptr;
    // The function as kernel32.dll and kernelbase.dll export it: an import
    // table entry holding either is an import of it.
    void* original = nullptr;
    void* base_original = nullptr;
};

// The functions the runner takes over are few and known: a fixed table that
// is only ever added to, read by the loader hooks on any thread.
constexpr std::size_t capacity = 32;

struct Redirections {
    SRWLOCK lock = SRWLOCK_INIT;
    std::array<Redirection, capacity> table{};
    std::size_t count = 0;
};

Redirections& redirections() {
    static Redirections made;
    return made;
}

struct SystemModules {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    HMODULE kernelbase = ::GetModuleHandleW(L"kernelbase.dll");
};

// Looked up once, before any hook can run: GetModuleHandle takes the loader's
// lock, which a hook called from a DLL's initialisation already holds.
const SystemModules& system_modules() {
    static const SystemModules modules;
    return modules;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whether an import from the DLL named `dll` is one of kernel32's functions:
// kernel32 itself, kernelbase (where most of them live), or one of the API
// sets that system DLLs import them through.
bool exports_system_functions(std::string_view dll) {
    return equal_ignoring_case(dll, "kernel32.dll") || equal_ignoring_case(dll, "kernelbase.dll") ||
           (dll.size() > 7 && equal_ignoring_case(dll.substr(0, 7), "api-ms-"));
}

const Redirection* by_name(const Redirections& all, std::string_view name) {
    for (std::size_t i = 0; i < all.count; ++i)
        if (name == all.table[i].name) return &all.table[i];
    return nullptr;
}

const Redirection* by_address(const Redirections& all, void* function) {
    for (std::size_t i = 0; i < all.count; ++i) {
        const Redirection& redirection = all.table[i];
        if (function == redirection.original || (function != nullptr && function == redirection.base_original))
            return &redirection;
    }
    return nullptr;
}

void point_entry_at(ULONG_PTR* entry, void* replacement) {
    DWORD protection = 0;
    if (!::VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection)) return;
    ::InterlockedExchangePointer(reinterpret_cast<void* volatile*>(entry), replacement);
    ::VirtualProtect(entry, sizeof *entry, protection, &protection);
}

// Points the module's import table entries of redirected functions at their
// replacements. An entry is recognised by the imported name where the module
// keeps the names, else by the address the loader put there.
void redirect_module(const Redirections& all, HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) return;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0 || imports.Size == 0) return;
    for (const auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
        const bool named = exports_system_functions(reinterpret_cast<const char*>(base + dll->Name));
        auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        const auto* names = dll->OriginalFirstThunk != 0
                                ? reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk)
                                : nullptr;
        for (; entry->u1.Function != 0; ++entry) {
            const Redirection* match = nullptr;
            if (named && names != nullptr && !IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                const auto* import = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                match = by_name(all, reinterpret_cast<const char*>(import->Name));
            }
            void* current = reinterpret_cast<void*>(entry->u1.Function);
            if (match == nullptr) match = by_address(all, current);
            if (match != nullptr && current != match->replacement)
                point_entry_at(reinterpret_cast<ULONG_PTR*>(&entry->u1.Function), match->replacement);
            if (names != nullptr) ++names;
        }
    }
}

std::vector<HMODULE> loaded_modules() {
    std::vector<HMODULE> modules(256);
    for (;;) {
        DWORD needed = 0;
        const auto size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!::K32EnumProcessModules(::GetCurrentProcess(), modules.data(), size, &needed)) return {};
        if (needed <= size) {
            modules.resize(needed / sizeof(HMODULE));
            return modules;
        }
        modules.resize(needed / sizeof(HMODULE) + 16);
    }
}

// Brings every loaded module but the system's own in line with the table.
void redirect_loaded_modules() {
    const SystemModules& system = system_modules();
    Redirections& all = redirections();
    ::AcquireSRWLockExclusive(&all.lock);
    for (HMODULE module : loaded_modules())
        if (module != system.ntdll && module != system.kernel32 && module != system.kernelbase)
            redirect_module(all, module);
    ::ReleaseSRWLockExclusive(&all.lock);
}

// Adds a redirection of `original`, or of kernel32's function `name` when
// null, without redirecting anything yet; the original, or null when there is
// no such function.
void* add_redirection(const char* name, void* replacement, void* original = nullptr) {
    const SystemModules& system = system_modules();
    void* base_original = nullptr;
    if (original == nullptr) {
        original = reinterpret_cast<void*>(::GetProcAddress(system.kernel32, name));
        if (original == nullptr) return nullptr;
        if (system.kernelbase != nullptr)
            base_original = reinterpret_cast<void*>(::GetProcAddress(system.kernelbase, name));
    }
    Redirections& all = redirections();
    ::AcquireSRWLockExclusive(&all.lock);
    if (by_name(all, name) == nullptr && all.count < capacity)
        all.table[all.count++] = Redirection{name, replacement, original, base_original};
    ::ReleaseSRWLockExclusive(&all.lock);
    return original;
}

// A module that is loaded later, and the DLLs it depends on, have their
// entries filled in by the loader from the DLLs' exports: each is redirected
// as soon as the call that loaded it returns.
template <class Function>
Function original_of(const char* name) {
    static const auto original = reinterpret_cast<Function>(platform::windows::system_function(name));
    return original;
}

HMODULE WINAPI load_library_a(LPCSTR file) {
    HMODULE module = original_of<decltype(&::LoadLibraryA)>("LoadLibraryA")(file);
    const DWORD error = ::GetLastError();
    if (module != nullptr) redirect_loaded_modules();
    ::SetLastError(error);
    return module;
}

HMODULE WINAPI load_library_w(LPCWSTR file) {
    HMODULE module = original_of<decltype(&::LoadLibraryW)>("LoadLibraryW")(file);
    const DWORD error = ::GetLastError();
    if (module != nullptr) redirect_loaded_modules();
    ::SetLastError(error);
    return module;
}

HMODULE WINAPI load_library_ex_a(LPCSTR file, HANDLE reserved, DWORD flags) {
    HMODULE module = original_of<decltype(&::LoadLibraryExA)>("LoadLibraryExA")(file, reserved, flags);
    const DWORD error = ::GetLastError();
    if (module != nullptr) redirect_loaded_modules();
    ::SetLastError(error);
    return module;
}

HMODULE WINAPI load_library_ex_w(LPCWSTR file, HANDLE reserved, DWORD flags) {
    HMODULE module = original_of<decltype(&::LoadLibraryExW)>("LoadLibraryExW")(file, reserved, flags);
    const DWORD error = ::GetLastError();
    if (module != nullptr) redirect_loaded_modules();
    ::SetLastError(error);
    return module;
}

void follow_module_loads() {
    static const bool following = [] {
        // The originals are looked up here, before any module load can need them.
        (void)original_of<decltype(&::LoadLibraryA)>("LoadLibraryA");
        (void)original_of<decltype(&::LoadLibraryW)>("LoadLibraryW");
        (void)original_of<decltype(&::LoadLibraryExA)>("LoadLibraryExA");
        (void)original_of<decltype(&::LoadLibraryExW)>("LoadLibraryExW");
        add_redirection("LoadLibraryA", reinterpret_cast<void*>(&load_library_a));
        add_redirection("LoadLibraryW", reinterpret_cast<void*>(&load_library_w));
        add_redirection("LoadLibraryExA", reinterpret_cast<void*>(&load_library_ex_a));
        add_redirection("LoadLibraryExW", reinterpret_cast<void*>(&load_library_ex_w));
        return true;
    }();
    (void)following;
}

}  // namespace

void* redirect_imports(const char* name, void* replacement) {
    follow_module_loads();
    void* original = add_redirection(name, replacement);
    if (original != nullptr) redirect_loaded_modules();
    return original;
}

void* redirect_library_imports(void* library, const char* name, void* replacement) {
    if (library == nullptr) return nullptr;
    void* original = reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
    if (original == nullptr) return nullptr;
    follow_module_loads();
    add_redirection(name, replacement, original);
    redirect_loaded_modules();
    return original;
}

}  // namespace runner::capture::windows
