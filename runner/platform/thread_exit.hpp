#pragma once

#include <memory>

namespace runner::platform {

// Keeps `object` alive until the calling thread ends, then releases it on that
// thread. Stands in for a thread_local object with a destructor, which some C++
// runtimes (mingw-w64's) destroy after freeing its storage. Objects still held
// by the process's first thread are released with the process.
void keep_until_thread_ends(std::shared_ptr<const void> object);

}  // namespace runner::platform
