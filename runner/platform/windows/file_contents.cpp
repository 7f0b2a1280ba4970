/*
 * Moves whole files between memory and disk through Win32 handles, and reports a failed open,
 * read, write, flush, close or move as an IoError built from the thread's last error. Both read
 * functions run the same template and differ only in the container it fills; both writing
 * functions share one chunked write loop. create_new_file and replace_file are the two steps of
 * save_whole_file and must run in that order: the first puts flushed bytes under a new name, the
 * second moves that name over the target.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "runner/platform/file_contents.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/windows/windows_handle.hpp"

namespace runner::platform {

using windows::OwnedHandle;

namespace {

template <class Container>
Result<Container, IoError> read_whole(const std::filesystem::path& path) {
    OwnedHandle file(::CreateFileW(long_path_form(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Err{IoError::last_os_error()};
    Container bytes;
    // Room for the file's size from the start: growing by doubling would hold
    // up to twice a large file, and a copy of it while it moves.
    LARGE_INTEGER size{};
    // The size is only a hint for the allocation. Pipes and devices skip it, and the loop below
    // reads on to the real end, so a file that grows meanwhile still fits.
    if (::GetFileType(file.get()) == FILE_TYPE_DISK && ::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    std::uint8_t buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) return Err{IoError::last_os_error()};
        // A successful read of no bytes is the end of the file; an empty file gives an empty
        // container.
        if (count == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

}  // namespace

Result<Bytes, IoError> read_file(const std::filesystem::path& path) { return read_whole<Bytes>(path); }

Result<std::string, IoError> read_file_string(const std::filesystem::path& path) {
    return read_whole<std::string>(path);
}

namespace {

// Writes every byte of `bytes` to `file`, in chunks a single WriteFile can take.
IoStatus write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile counts in 32 bits, so a larger size would be cut off by the cast: 2.5 GiB goes
        // out as 1, 1 and 0.5 GiB.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return Err{IoError::last_os_error()};
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace

IoStatus write_file(const std::filesystem::path& path, std::string_view bytes) {
    OwnedHandle file(::CreateFileW(long_path_form(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Err{IoError::last_os_error()};
    if (IoStatus written = write_all(file.get(), bytes); !written) return written;
    // Closed here, so that an error of the final close is reported.
    if (!::CloseHandle(file.release())) return Err{IoError::last_os_error()};
    return {};
}

IoStatus create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // CREATE_NEW fails when the name is taken, which arrives as AlreadyExists; save_whole_file
    // then draws another name. After other errors a partly written file may remain for the caller
    // to remove.
    OwnedHandle file(::CreateFileW(long_path_form(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Err{IoError::last_os_error()};
    if (IoStatus written = write_all(file.get(), bytes); !written) return written;
    if (!::FlushFileBuffers(file.get())) return Err{IoError::last_os_error()};
    if (!::CloseHandle(file.release())) return Err{IoError::last_os_error()};
    return {};
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy, so
// `from` has to be on the volume of `to`.
IoStatus replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Moving onto a symbolic link replaces the link itself.
    if (!::MoveFileExW(long_path_form(from).c_str(), long_path_form(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Err{IoError::last_os_error()};
    return {};
}

}  // namespace runner::platform
