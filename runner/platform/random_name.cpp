#include "runner/platform/random_name.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

namespace runner::platform {

// One engine for the process, drawn from under a lock: a thread_local engine
// would need a destructor, and some C++ runtimes (mingw-w64's) run those after
// freeing the storage. The engine and the device live on the heap: they would
// take several KiB of the small stacks cases may run on.
std::string random_alphanumerics(int count) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex mutex;
    static const std::unique_ptr<std::mt19937_64> engine = [] {
        auto device = std::make_unique<std::random_device>();
        std::uint64_t seed = (std::uint64_t{(*device)()} << 32) | (*device)();
        return std::make_unique<std::mt19937_64>(seed);
    }();
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string drawn;
    std::lock_guard lock(mutex);
    for (int i = 0; i < count; ++i) drawn += alphabet[pick(*engine)];
    return drawn;
}

}  // namespace runner::platform
