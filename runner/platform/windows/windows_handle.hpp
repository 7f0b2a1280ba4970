#pragma once

#include <utility>

namespace runner::platform::windows {

// Owns a kernel handle (a HANDLE, kept as void* so that this header needs no
// <windows.h>) and closes it when destroyed. Null and INVALID_HANDLE_VALUE
// both mean no handle.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(void* handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    void* get() const { return handle_; }
    bool valid() const;
    // Closes the handle now (and takes `handle` instead).
    void reset(void* handle = nullptr);
    // Gives the handle up without closing it.
    void* release() { return std::exchange(handle_, nullptr); }

private:
    void* handle_ = nullptr;
};

}  // namespace runner::platform::windows
