/*
 * Creates or empties a file and writes bytes to it through one Win32 handle that the OutputFile
 * owns, handing failures back as the system's last error.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <utility>

#include "runner/platform/output_file.hpp"
#include "runner/platform/windows/windows_handle.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {

struct OutputFile::Handle {
    windows::OwnedHandle file;
};

Result<OutputFile, IoError> OutputFile::create(const std::string& path) {
    // Not inheritable: a child started meanwhile must not keep the file open.
    windows::OwnedHandle file(::CreateFileW(windows::to_wide(path).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Err{IoError::last_os_error()};
    return OutputFile(std::make_unique<Handle>(Handle{std::move(file)}));
}

OutputFile::OutputFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Defaulted here, where Handle is complete: destroying the unique_ptr needs its full type.
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

// A moved-from object has a null handle_ and must not be written to. After a failure, chunks
// already written stay in the file.
IoStatus OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle_->file.get(), bytes.data(), chunk, &written, nullptr))
            return Err{IoError::last_os_error()};
        // Advances by the count written, not by chunk, so a short write resumes at the first byte
        // not taken.
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace runner::platform
