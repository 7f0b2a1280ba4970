// A stand-in for `bash -c SCRIPT` on Windows systems that have no bash (the
// Windows build's tests under wine): enough of the shell for the golden
// suite's piping cases. SCRIPT is a pipeline of simple commands with `|`
// between them; a word is plain or quoted with '...' (taken as it is) or
// "..." (where \" and \\ stand for " and \); `echo` is built in. No
// variables, globs or redirections. The status is the last command's, 127
// for a program that cannot be started and 2 for a script it cannot read,
// as bash's.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Words = std::vector<std::wstring>;

// The commands of `script`, each its words; nothing when a quote is left
// open or a command has no words.
std::optional<std::vector<Words>> parse_pipeline(const std::wstring& script) {
    std::vector<Words> commands(1);
    std::wstring word;
    bool in_word = false;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const wchar_t c = script[i];
        if (c == L'\'' || c == L'"') {
            in_word = true;
            const std::size_t end = script.find(c, i + 1);
            if (c == L'\'') {
                if (end == std::wstring::npos) return std::nullopt;
                word.append(script, i + 1, end - i - 1);
                i = end;
                continue;
            }
            for (++i; i < script.size() && script[i] != L'"'; ++i) {
                if (script[i] == L'\\' && i + 1 < script.size() && (script[i + 1] == L'"' || script[i + 1] == L'\\'))
                    ++i;
                word.push_back(script[i]);
            }
            if (i >= script.size()) return std::nullopt;
        } else if (c == L' ' || c == L'\t' || c == L'\n' || c == L'|') {
            if (in_word) commands.back().push_back(std::exchange(word, std::wstring()));
            in_word = false;
            if (c == L'|') commands.emplace_back();
        } else {
            in_word = true;
            word.push_back(c);
        }
    }
    if (in_word) commands.back().push_back(word);
    for (const Words& command : commands)
        if (command.empty()) return std::nullopt;
    return commands;
}

// A word as the C runtime's command-line parsing reads it back.
std::wstring quoted(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\"") == std::wstring::npos) return word;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// A handle of our own to what `handle` refers to; an inheritable one goes to
// the next program started, and is closed once it has started, so that each
// program inherits its own three handles only (a pipe's reader that held the
// pipe's writing end as well would never see the end of its input).
HANDLE copy_of(HANDLE handle, bool inheritable) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, inheritable ? TRUE : FALSE,
                           DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

void close(HANDLE& handle) {
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
}

bool write_all(HANDLE handle, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr))
            return false;
        done += written;
    }
    return true;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                              nullptr);
    return bytes;
}

std::string echo_text(const Words& command) {
    std::wstring text;
    for (std::size_t i = 1; i < command.size(); ++i) text += (i > 1 ? L" " : L"") + command[i];
    return utf8(text) + "\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || std::wstring(argv[1]) != L"-c") {
        std::fputs("usage: bash -c SCRIPT\n", stderr);
        return 2;
    }
    const std::optional<std::vector<Words>> commands = parse_pipeline(argv[2]);
    if (!commands) {
        std::fputs("bash: cannot read the script\n", stderr);
        return 2;
    }
    const std::size_t count = commands->size();
    std::vector<HANDLE> processes(count, nullptr);
    std::vector<std::string> echoed(count);
    std::vector<HANDLE> echo_outputs(count, nullptr);
    // Each command's standard input: the previous command's pipe, the first's ours.
    HANDLE input = copy_of(::GetStdHandle(STD_INPUT_HANDLE), false);
    int status = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Words& command = (*commands)[i];
        HANDLE output = nullptr;
        HANDLE next_input = nullptr;
        if (i + 1 < count) {
            if (!::CreatePipe(&next_input, &output, nullptr, 0)) {
                std::fputs("bash: cannot make a pipe\n", stderr);
                return 2;
            }
        } else {
            output = copy_of(::GetStdHandle(STD_OUTPUT_HANDLE), false);
        }
        if (command[0] == L"echo") {
            // Written once every command has started, so that a full pipe finds its reader.
            echoed[i] = echo_text(command);
            echo_outputs[i] = output;
            output = nullptr;
        } else {
            std::wstring line;
            for (const std::wstring& word : command) line += (line.empty() ? L"" : L" ") + quoted(word);
            std::wstring program = command[0];
            for (wchar_t& c : program)
                if (c == L'/') c = L'\\';
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESTDHANDLES;
            HANDLE child_input = copy_of(input, true);
            HANDLE child_output = copy_of(output, true);
            HANDLE child_error = copy_of(::GetStdHandle(STD_ERROR_HANDLE), true);
            startup.hStdInput = child_input;
            startup.hStdOutput = child_output;
            startup.hStdError = child_error;
            PROCESS_INFORMATION started{};
            const bool path_given = program.find(L'\\') != std::wstring::npos;
            const bool ran = ::CreateProcessW(path_given ? program.c_str() : nullptr, line.data(), nullptr, nullptr,
                                              TRUE, 0, nullptr, nullptr, &startup, &started) != 0;
            close(child_input);
            close(child_output);
            close(child_error);
            if (ran) {
                ::CloseHandle(started.hThread);
                processes[i] = started.hProcess;
            } else {
                std::fprintf(stderr, "bash: %s: command not found\n", utf8(command[0]).c_str());
                if (i + 1 == count) status = 127;
            }
        }
        close(input);
        close(output);
        input = next_input;
    }
    close(input);
    for (std::size_t i = 0; i < count; ++i) {
        if (echo_outputs[i] == nullptr) continue;
        // A reader that has ended already leaves the text unread, as in bash.
        (void)write_all(echo_outputs[i], echoed[i]);
        close(echo_outputs[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (processes[i] == nullptr) continue;
        ::WaitForSingleObject(processes[i], INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(processes[i], &code);
        if (i + 1 == count) status = static_cast<int>(code);
        ::CloseHandle(processes[i]);
    }
    return status;
}
