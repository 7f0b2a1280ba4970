#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "runner/platform/windows/windows_handle.hpp"

namespace runner::platform::windows {

bool OwnedHandle::valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

void OwnedHandle::reset(void* handle) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
}

}  // namespace runner::platform::windows
