// A tool that takes its time, for tests that end a run while tools still run
// (the Windows counterpart of the golden tests' slow_yop).
//
// Started as the tool, it leaves started.<pid> in SLOW_TOOL_DIR, holding its
// process id and its HOME, starts a descendant of its own that leaves
// descendant.<pid> and sleeps (ending the tool must end it too), and sleeps
// for two minutes. Started with the command that SLOW_TOOL_QUICK names, it
// instead waits until SLOW_TOOL_STARTED tools have started and answers 3,
// which no golden file expects; it never waits longer than 30 seconds.
//
// "slow_tool --check-ended DIR" checks what the tools noted in DIR: every
// process has ended (waiting a few seconds for each) and every home is gone.
// It names what is left and exits 1, or says what it checked and exits 0.
// "slow_tool --check-ended-and-remove-homes DIR" checks the processes only,
// and removes the homes, which a run ended from outside leaves behind.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::wstring variable(const wchar_t* name) {
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return L"";
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

std::wstring own_path() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

// Written under a hidden name, then renamed, so that a reader never sees half a note.
void leave_note(const std::wstring& dir, const std::wstring& kind, const std::wstring& home) {
    const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
    const std::wstring hidden = dir + L"\\.writing." + pid;
    {
        std::ofstream note(std::filesystem::path(hidden), std::ios::binary);
        note << ::GetCurrentProcessId() << "\n" << utf8(home) << "\n";
    }
    ::MoveFileExW(hidden.c_str(), (dir + L"\\" + kind + L"." + pid).c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::vector<std::wstring> notes(const std::wstring& dir, const std::wstring& kind) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((dir + L"\\" + kind + L".*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do found.push_back(dir + L"\\" + entry.cFileName);
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
}

// Starts the descendant and waits (30 seconds at most) until it has left its note.
void start_descendant(const std::wstring& dir) {
    std::wstring line = L"\"" + own_path() + L"\" --descendant \"" + dir + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Inherits nothing: it must not hold the tool's output open.
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
        const std::wstring note = dir + L"\\descendant." + std::to_wstring(started.dwProcessId);
        for (int waited = 0; waited < 3000 && ::GetFileAttributesW(note.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited)
            ::Sleep(10);
    }
}

// Whether the process noted as `pid` is gone, or is another program now.
bool ended(DWORD pid, const std::wstring& image) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return true;
    std::wstring name(32768, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    bool same_program = ::QueryFullProcessImageNameW(process, 0, name.data(), &size) &&
                        ::CompareStringOrdinal(name.data(), static_cast<int>(size), image.data(),
                                               static_cast<int>(image.size()), TRUE) == CSTR_EQUAL;
    bool gone = !same_program || ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return gone;
}

int check_ended(const std::wstring& dir, bool remove_homes) {
    int processes = 0, homes = 0, left = 0;
    const std::wstring image = own_path();
    for (const wchar_t* kind : {L"started", L"descendant"}) {
        for (const std::wstring& note_path : notes(dir, kind)) {
            std::ifstream note(std::filesystem::path(note_path), std::ios::binary);
            DWORD pid = 0;
            std::string home;
            note >> pid;
            note.ignore(1);
            std::getline(note, home);
            ++processes;
            if (!ended(pid, image)) {
                std::printf("process %lu (%ls) still runs\n", static_cast<unsigned long>(pid), kind);
                ++left;
            }
            if (home.empty()) continue;
            ++homes;
            const std::wstring long_form = L"\\\\?\\" + wide(home);
            if (remove_homes) {
                std::error_code ignored;
                std::filesystem::remove_all(std::filesystem::path(long_form), ignored);
            } else if (::GetFileAttributesW(long_form.c_str()) != INVALID_FILE_ATTRIBUTES) {
                std::printf("home %s left behind\n", home.c_str());
                ++left;
            }
        }
    }
    std::printf("%d processes and %d homes checked, %d left\n", processes, homes, left);
    return left == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--check-ended") return check_ended(argv[2], false);
    if (argc == 3 && std::wstring(argv[1]) == L"--check-ended-and-remove-homes") return check_ended(argv[2], true);
    if (argc == 3 && std::wstring(argv[1]) == L"--descendant") {
        leave_note(argv[2], L"descendant", L"");
        ::Sleep(120000);
        return 0;
    }
    const std::wstring dir = variable(L"SLOW_TOOL_DIR");
    if (dir.empty()) {
        std::fputs("SLOW_TOOL_DIR must name a folder\n", stderr);
        return 2;
    }
    const std::wstring quick = variable(L"SLOW_TOOL_QUICK");
    if (argc > 1 && !quick.empty() && quick == argv[1]) {
        leave_note(dir, L"started", variable(L"HOME"));
        const std::size_t wanted = std::wcstoul(variable(L"SLOW_TOOL_STARTED").c_str(), nullptr, 10);
        for (int waited = 0; waited < 3000; ++waited) {
            if (notes(dir, L"started").size() >= wanted) return 3;
            ::Sleep(10);
        }
        return 4;
    }
    // The descendant first, so that a test that saw the tool start also finds its note.
    start_descendant(dir);
    leave_note(dir, L"started", variable(L"HOME"));
    ::Sleep(120000);
    return 0;
}
