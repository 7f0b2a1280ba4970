#pragma once

#include <cstdint>

// The Windows side of standard_streams.hpp, for the runner's own writes to the
// console: once the streams are routed, a write through the program's import
// of WriteFile or WriteConsoleW to the standard output or error handle goes to
// the route, so the reports are written past it.
namespace runner::platform::windows {

// WriteFile and WriteConsoleW themselves, never routed. `handle` is a HANDLE.
bool unrouted_write_file(void* handle, const void* bytes, std::uint32_t count, std::uint32_t* written);
bool unrouted_write_console(void* handle, const wchar_t* text, std::uint32_t count, std::uint32_t* written);

}  // namespace runner::platform::windows
