#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cwctype>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "runner/platform/abandonment.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/process.hpp"
#include "runner/platform/program_search.hpp"
#include "runner/platform/windows/orphans.hpp"
#include "runner/platform/windows/windows_handle.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {

using windows::OwnedHandle;

struct Child::State {
    OwnedHandle process;
    // The job object that the child and its descendants belong to: the
    // child's group. Invalid when the child could not be put into one; then
    // the child alone stands for its group.
    OwnedHandle job;
    AbandonUndo end_group;
    // Set once the child was waited for, or its group ended.
    bool reaped = false;
    bool group_ended = false;
    OwnedHandle stdin_pipe;
    OwnedHandle stdout_pipe;
    OwnedHandle stderr_pipe;
};

namespace {

struct Pipe {
    OwnedHandle read_end;
    OwnedHandle write_end;
};

Result<Pipe, IoError> open_pipe() {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // Not inheritable: the child's ends become inheritable only while it starts.
    if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) return Err{IoError::last_os_error()};
    return Pipe{OwnedHandle(read_end), OwnedHandle(write_end)};
}

// Quotes one argument so that the child's C runtime splits it back out
// unchanged: backslashes count only before a double quote.
void append_argument(std::wstring& line, std::wstring_view argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Backslashes before the closing quote are doubled so that it stays a quote.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The name of an environment entry NAME=VALUE; a leading "=" belongs to the
// name (entries like "=C:=C:\work" hold the current folder of each drive).
std::wstring_view variable_name(std::wstring_view entry) {
    std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals);
}

// The parent's environment with the command's additions applied. Names are
// compared without letter case, as Windows does.
std::vector<std::wstring> child_environment(const Command& command) {
    std::vector<std::pair<std::wstring, std::wstring>> added;
    for (const auto& [name, value] : command.environment) {
        std::wstring wide_name = windows::to_wide(name);
        auto same = std::find_if(added.begin(), added.end(),
                                 [&](const auto& entry) { return same_name(entry.first, wide_name); });
        if (same != added.end()) added.erase(same);
        added.emplace_back(std::move(wide_name), windows::to_wide_escaping(value));
    }
    std::vector<std::wstring> removed;
    for (const auto& name : command.removed) removed.push_back(windows::to_wide(name));

    std::vector<std::wstring> entries;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            std::wstring_view text(entry);
            std::wstring_view name = variable_name(text);
            bool overridden =
                std::any_of(added.begin(), added.end(),
                            [&](const auto& addition) { return same_name(addition.first, name); }) ||
                std::any_of(removed.begin(), removed.end(), [&](const auto& gone) { return same_name(gone, name); });
            if (!overridden) entries.emplace_back(text);
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : added) entries.push_back(name + L"=" + value);
    // Windows keeps its environment blocks sorted by name, letter case ignored.
    auto upper = [](std::wstring_view text) {
        std::wstring result(text);
        for (wchar_t& c : result) c = static_cast<wchar_t>(std::towupper(c));
        return result;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
        return upper(variable_name(a)) < upper(variable_name(b));
    });
    return entries;
}

std::wstring environment_block(const std::vector<std::wstring>& entries) {
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // An empty block still needs its two terminators.
    if (entries.empty()) block += L'\0';
    block += L'\0';
    return block;
}

// The value of variable `name` as the child will see it.
std::optional<std::wstring> variable_value(const std::vector<std::wstring>& environment, std::wstring_view name) {
    for (const auto& entry : environment)
        if (same_name(variable_name(entry), name)) return entry.substr(entry.find(L'=', 1) + 1);
    return std::nullopt;
}

bool is_file(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare program name is looked up in the folders of the child's PATH, with
// the child's PATHEXT; a path is taken as it is.
Result<std::filesystem::path, IoError> program_to_start(const std::filesystem::path& program,
                                                        const std::vector<std::wstring>& environment) {
    if (program.empty() || program.has_parent_path()) return program;
    std::optional<std::wstring> extensions = variable_value(environment, L"PATHEXT");
    std::optional<std::wstring> found =
        find_program(program.native(), variable_value(environment, L"PATH").value_or(L""),
                     extensions ? std::optional<std::wstring_view>(*extensions) : std::nullopt, is_file);
    if (!found) return Err{IoError::from_os(ERROR_FILE_NOT_FOUND)};
    return std::filesystem::path(*found);
}

// The path that CreateProcessW is given for `program`, which takes no more
// than the usual 260 characters: the path itself when it fits, which the
// child then sees as its own; else its short (8.3) form when the volume keeps
// short names and that fits; else its long form ("\\?\"), for systems that
// take it. The command line keeps the path as it was given.
std::wstring image_path(const std::filesystem::path& program) {
    const std::wstring& name = program.native();
    if (name.size() < MAX_PATH) return name;
    const std::wstring long_form = long_path_form(program).native();
    DWORD size = ::GetShortPathNameW(long_form.c_str(), nullptr, 0);
    if (size == 0) return long_form;
    std::wstring short_form(size, L'\0');
    DWORD length = ::GetShortPathNameW(long_form.c_str(), short_form.data(), size);
    if (length == 0 || length >= size) return long_form;
    short_form.resize(length);
    // The prefix comes back with the short form; a path that fits needs none.
    if (short_form.starts_with(L"\\\\?\\") && !short_form.starts_with(L"\\\\?\\UNC\\")) short_form.erase(0, 4);
    return short_form.size() < MAX_PATH ? short_form : long_form;
}

// Owns the attribute list that names the handles a child may inherit.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
    ~InheritedHandles() {
        if (initialised_) ::DeleteProcThreadAttributeList(list());
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    IoStatus prepare() {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        if (!::InitializeProcThreadAttributeList(list(), 1, 0, &size)) return Err{IoError::last_os_error()};
        initialised_ = true;
        if (!::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            return Err{IoError::last_os_error()};
        return {};
    }

    LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
};

// The child's pipe ends are inheritable only while one child starts. Where the
// handle list is not honoured, this keeps a child that another thread starts
// at the same moment from holding our pipes open.
std::mutex& inheritance_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Reads `pipe` until the child's end closes, then closes it. Bytes read
// before an error are dropped. With a limit, stops once the bytes pass it
// (holding one byte more than the limit), and sets `over`.
Result<Bytes, IoError> read_to_end(OwnedHandle& pipe, std::optional<std::uint64_t> limit = std::nullopt,
                                   bool* over = nullptr) {
    Bytes bytes;
    if (!pipe.valid()) return bytes;
    // On the heap: cases may run on small stacks.
    constexpr DWORD chunk = 65536;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(chunk);
    for (;;) {
        DWORD wanted = chunk;
        if (limit) {
            if (bytes.size() > *limit) {
                *over = true;
                break;
            }
            const std::uint64_t room = *limit - bytes.size();
            if (room < chunk) wanted = static_cast<DWORD>(room) + 1;
        }
        DWORD count = 0;
        if (!::ReadFile(pipe.get(), buffer.get(), wanted, &count, nullptr)) {
            // The child's end closed: that is the end of its output.
            if (::GetLastError() == ERROR_BROKEN_PIPE) break;
            IoError error = IoError::last_os_error();
            pipe.reset();
            return Err{error};
        }
        // Room for no more than the limit and one byte: growing as a vector
        // grows would reserve up to twice the limit, and a doubling that
        // reaches the limit goes to its end at once.
        if (limit && bytes.size() + count > bytes.capacity() && *limit < std::numeric_limits<std::size_t>::max()) {
            const std::size_t grown = std::max<std::size_t>(bytes.capacity() * 2, bytes.size() + count);
            bytes.reserve(grown >= *limit ? static_cast<std::size_t>(*limit) + 1 : grown);
        }
        bytes.insert(bytes.end(), buffer.get(), buffer.get() + count);
    }
    pipe.reset();
    return bytes;
}

// Crashes end the process without a dialog; a missing disk is an error, not a question.
constexpr UINT quiet_error_mode = SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS;

// A job object for one tool and its descendants: all of them end when its last
// handle closes, however this process ends, and a crash in any of them ends
// that process without a dialog. Invalid when none can be made.
OwnedHandle tool_job() {
    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.valid()) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    // Without the limits the job still ends the group on request.
    ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// Ends every process of the group: the job's, or the child alone.
void terminate_group(HANDLE job, HANDLE process) {
    if (job == nullptr || !::TerminateJobObject(job, 1)) ::TerminateProcess(process, 1);
}

// Whether any process is still in `job`.
bool has_processes(HANDLE job) {
    if (job == nullptr) return false;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    return ::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                       nullptr) &&
           accounting.ActiveProcesses > 0;
}

// Waits a bounded time until no process of the job is left, then for the child itself.
void await_group_end(HANDLE job, HANDLE process) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    if (job != nullptr) {
        for (;;) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
            if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                             nullptr) ||
                accounting.ActiveProcesses == 0 || std::chrono::steady_clock::now() >= deadline)
                break;
            ::Sleep(1);
        }
    }
    ::WaitForSingleObject(process, 5000);
}

// Writes all of `bytes` into `pipe`, then closes it. Bytes the reader does
// not take (its end closed, or the write was cancelled) are dropped.
void write_and_close(OwnedHandle& pipe, std::string_view bytes) {
    constexpr std::size_t chunk = 65536;
    while (pipe.valid() && !bytes.empty()) {
        DWORD written = 0;
        DWORD size = static_cast<DWORD>(std::min(bytes.size(), chunk));
        if (!::WriteFile(pipe.get(), bytes.data(), size, &written, nullptr)) break;
        bytes.remove_prefix(written);
    }
    pipe.reset();
}

// A thread doing blocking transfers on pipes, which can be made to give them up.
class Transfer {
public:
    Transfer(std::mutex& mutex, std::condition_variable& changed, std::function<void()> work)
        : mutex_(mutex), changed_(changed), thread_([this, work = std::move(work)] {
              HANDLE self = nullptr;
              ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0, FALSE,
                                DUPLICATE_SAME_ACCESS);
              {
                  std::lock_guard lock(mutex_);
                  self_.reset(self);
              }
              work();
              {
                  std::lock_guard lock(mutex_);
                  done_ = true;
              }
              changed_.notify_all();
          }) {}
    ~Transfer() { give_up(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Whether its work is over; call with the mutex held.
    bool done() const { return done_; }

    // Cancels its blocking read or write, again until the work is over, and joins it.
    void give_up() {
        if (!thread_.joinable()) return;
        {
            std::unique_lock lock(mutex_);
            while (!done_) {
                if (self_.valid()) ::CancelSynchronousIo(self_.get());
                changed_.wait_for(lock, std::chrono::milliseconds(10));
            }
        }
        thread_.join();
    }

private:
    std::mutex& mutex_;
    std::condition_variable& changed_;
    OwnedHandle self_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace

Result<Child, IoError> Child::spawn(const Command& command) {
    auto input = open_pipe();
    if (!input) return Err{input.error()};
    auto output = open_pipe();
    if (!output) return Err{output.error()};
    auto error = open_pipe();
    if (!error) return Err{error.error()};

    const std::vector<std::wstring> environment = child_environment(command);
    auto program = program_to_start(command.program, environment);
    if (!program) return Err{program.error()};

    std::wstring command_line;
    append_argument(command_line, command.program.native());
    for (const auto& argument : command.arguments) append_argument(command_line, windows::to_wide(argument));
    std::wstring block = environment_block(environment);
    const std::wstring image = image_path(program.value());

    HANDLE child_ends[] = {input.value().read_end.get(), output.value().write_end.get(), error.value().write_end.get()};
    InheritedHandles inherited({std::begin(child_ends), std::end(child_ends)});
    if (auto prepared = inherited.prepare(); !prepared) return Err{prepared.error()};

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = child_ends[0];
    startup.StartupInfo.hStdOutput = child_ends[1];
    startup.StartupInfo.hStdError = child_ends[2];
    startup.lpAttributeList = inherited.list();

    const std::wstring directory = command.working_directory.native();
    auto state = std::make_unique<State>();
    // Descendants of the child join its job; one that cannot be made (the
    // runner's own job may forbid it) leaves the child alone as its group.
    state->job = tool_job();

    PROCESS_INFORMATION started{};
    BOOL created = FALSE;
    DWORD create_error = ERROR_SUCCESS;
    // Started, put into its job and registered in one step: an abandoned run
    // ends every group it knows. The child runs only once it is in its job.
    abandon_safe([&] {
        {
            std::lock_guard lock(inheritance_mutex());
            for (HANDLE end : child_ends) ::SetHandleInformation(end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            // The child inherits the error mode: a crash ends it at once, with
            // no dialog and no debugger started (which would inherit its
            // pipes and hold them open).
            const UINT error_mode = ::GetErrorMode();
            ::SetErrorMode(error_mode | quiet_error_mode);
            created = ::CreateProcessW(image.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                       CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED,
                                       block.data(), directory.empty() ? nullptr : directory.c_str(),
                                       &startup.StartupInfo, &started);
            create_error = ::GetLastError();
            ::SetErrorMode(error_mode);
            for (HANDLE end : child_ends) ::SetHandleInformation(end, HANDLE_FLAG_INHERIT, 0);
        }
        if (!created) return;
        if (state->job.valid() && !::AssignProcessToJobObject(state->job.get(), started.hProcess)) state->job.reset();
        try {
            state->end_group = AbandonUndo([job = state->job.get(), process = started.hProcess] {
                terminate_group(job, process);
                await_group_end(job, process);
            });
        } catch (...) {
            // A child nobody would end, still suspended: ended at once, and the start fails.
            ::TerminateProcess(started.hProcess, 1);
            ::CloseHandle(started.hThread);
            ::CloseHandle(started.hProcess);
            throw;
        }
    });
    if (!created) return Err{IoError::from_os(static_cast<int>(create_error))};
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);

    state->process.reset(started.hProcess);
    state->stdin_pipe = std::move(input.value().write_end);
    state->stdout_pipe = std::move(output.value().read_end);
    state->stderr_pipe = std::move(error.value().read_end);
    return Child(std::move(state));
}

Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

Child::~Child() {
    if (!state_) return;
    state_->stdin_pipe.reset();
    state_->stdout_pipe.reset();
    state_->stderr_pipe.reset();
    if (!state_->process.valid()) return;
    abandon_safe([&] {
        if (!state_->reaped) {
            terminate_group(state_->job.get(), state_->process.get());
            ::WaitForSingleObject(state_->process.get(), INFINITE);
        }
        // Dropped before the handles it uses are closed.
        state_->end_group.reset();
        // What the child left running in its job lives on until the run
        // ends, as a POSIX tool's orphans do; closing the job here would end it.
        if (state_->reaped && !state_->group_ended && has_processes(state_->job.get()))
            windows::keep_job_until_the_run_ends(std::move(state_->job));
    });
}

void Child::end_group() {
    if (!state_->process.valid() || state_->group_ended) return;
    abandon_safe([&] {
        terminate_group(state_->job.get(), state_->process.get());
        await_group_end(state_->job.get(), state_->process.get());
        state_->end_group.reset();
        state_->group_ended = true;
        state_->reaped = true;
    });
}

void Child::close_stdin() { state_->stdin_pipe.reset(); }

ChildOutput Child::read_outputs() {
    // Anonymous pipes cannot be waited on together, so standard error is
    // drained by a helper thread while this one drains standard output.
    std::optional<Result<Bytes, IoError>> stderr_bytes;
    std::thread stderr_reader([&] { stderr_bytes.emplace(read_to_end(state_->stderr_pipe)); });
    Result<Bytes, IoError> stdout_bytes = read_to_end(state_->stdout_pipe);
    stderr_reader.join();
    return ChildOutput{.stdout_bytes = std::move(stdout_bytes), .stderr_bytes = std::move(*stderr_bytes)};
}

ChildExchange Child::exchange(std::string_view input, std::optional<std::chrono::steady_clock::time_point> deadline,
                              std::optional<std::uint64_t> output_limit) {
    // Anonymous pipes cannot be waited on together: a thread feeds the input
    // and one drains each output, while this one waits for the outputs to end.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Result<Bytes, IoError>> stdout_bytes;
    std::optional<Result<Bytes, IoError>> stderr_bytes;
    // Each set by its reader before it is done, read once it is.
    bool stdout_over = false;
    bool stderr_over = false;
    Transfer writer(mutex, changed, [&] { write_and_close(state_->stdin_pipe, input); });
    Transfer stdout_reader(mutex, changed,
                           [&] { stdout_bytes.emplace(read_to_end(state_->stdout_pipe, output_limit, &stdout_over)); });
    Transfer stderr_reader(mutex, changed,
                           [&] { stderr_bytes.emplace(read_to_end(state_->stderr_pipe, output_limit, &stderr_over)); });

    bool timed_out = false;
    std::optional<int> over_limit;
    {
        std::unique_lock lock(mutex);
        auto settled = [&] {
            if (stdout_reader.done() && stdout_over) over_limit = 1;
            if (stderr_reader.done() && stderr_over && !over_limit) over_limit = 2;
            return over_limit || (stdout_reader.done() && stderr_reader.done());
        };
        if (deadline)
            timed_out = !changed.wait_until(lock, *deadline, settled);
        else
            changed.wait(lock, settled);
    }
    if (timed_out || over_limit) {
        // The group is ended first, then reading stops, even where a process
        // outside it holds the outputs open.
        end_group();
        stdout_reader.give_up();
        stderr_reader.give_up();
    }
    // With nothing left to read, the child is not waited for to take the rest of its input.
    writer.give_up();
    state_->stdin_pipe.reset();
    state_->stdout_pipe.reset();
    state_->stderr_pipe.reset();
    return ChildExchange{
        .output = ChildOutput{.stdout_bytes = std::move(*stdout_bytes), .stderr_bytes = std::move(*stderr_bytes)},
        .timed_out = timed_out,
        .over_limit = over_limit};
}

Result<std::optional<ExitStatus>, IoError> Child::wait_until(std::chrono::steady_clock::time_point deadline) {
    // Both refused as wait() refuses them.
    if (state_->reaped) return Err{wait().error()};
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    DWORD timeout = static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, INFINITE - 1));
    DWORD waited = ::WaitForSingleObject(state_->process.get(), timeout);
    if (waited == WAIT_FAILED) return Err{IoError::last_os_error()};
    if (waited == WAIT_TIMEOUT) return std::optional<ExitStatus>();
    auto status = wait();
    if (!status) return Err{std::move(status).error()};
    return std::optional<ExitStatus>(status.value());
}

Result<ExitStatus, IoError> Child::wait() {
    if (state_->group_ended)
        return Err{IoError::custom(IoErrorKind::InvalidInput, "the child's group was ended before it was waited for")};
    if (state_->reaped) return Err{IoError::custom(IoErrorKind::InvalidInput, "the child was already waited for")};
    if (::WaitForSingleObject(state_->process.get(), INFINITE) == WAIT_FAILED) return Err{IoError::last_os_error()};
    DWORD code = 0;
    if (!::GetExitCodeProcess(state_->process.get(), &code)) return Err{IoError::last_os_error()};
    state_->reaped = true;
    // The exit value is 32 bits read as signed: 0xC0000005 is -1073741819.
    return ExitStatus{.code = static_cast<std::int32_t>(code), .signal = std::nullopt};
}

}  // namespace runner::platform
