#include "runner/golden/home.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "runner/abandonment.hpp"
#include "runner/golden/internal/home_dir.hpp"
#include "runner/platform/directory_tree.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/temp_dir.hpp"
#include "runner/runner.hpp"

namespace runner::golden {
namespace {

constexpr int max_name_attempts = 65536;

// One engine for the process, seeded once, drawn from under a lock: a
// thread_local engine would need a destructor, and some C++ runtimes
// (mingw-w64's) run those after freeing the storage. The engine and the
// device live on the heap: they would take several KiB of the small stacks
// cases may run on.
std::string draw_name_characters(std::string_view alphabet, int count) {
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

}  // namespace

Home Home::create(SourceLocation where) { return engine::require_ok(try_create(), where); }

Result<Home, IoError> Home::try_create() {
    // One step: a run abandoned meanwhile removes the home afterwards instead
    // of missing one made just then.
    return abandon_safe([]() -> Result<Home, IoError> {
        auto path = internal::create_home_dir(platform::run_temp_dir(), internal::random_home_name);
        if (!path) return Err{std::move(path).error()};
        return Home(std::move(path).value());
    });
}

Home::Home(std::filesystem::path path)
    : path_(std::move(path)),
      removal_([path = path_] { platform::remove_tree(path); }, platform::Leftover::directory_tree(path_)) {}

Home::Home(Home&& other) noexcept : path_(std::exchange(other.path_, {})), removal_(std::move(other.removal_)) {}

Home& Home::operator=(Home&& other) noexcept {
    if (this != &other) {
        Home released(std::move(*this));
        path_ = std::exchange(other.path_, {});
        removal_ = std::move(other.removal_);
    }
    return *this;
}

Home::~Home() {
    if (path_.empty()) return;
    abandon_safe([this] {
        platform::remove_tree(path_);
        removal_.reset();
    });
}

namespace internal {

std::string random_home_name() {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return ".tmp" + draw_name_characters(alphabet, 6);
}

Result<std::filesystem::path, IoError> create_home_dir(const std::filesystem::path& base,
                                                       const std::function<std::string()>& next_name) {
    std::error_code error;
    std::filesystem::path absolute_base = std::filesystem::absolute(base, error);
    if (error) return Err{IoError::from_os(error.value())};
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        std::filesystem::path candidate = absolute_base / platform::path_from_utf8(next_name());
        platform::IoStatus created = platform::create_directory(candidate);
        if (created) return candidate;
        if (created.error().kind != platform::IoErrorKind::AlreadyExists) return Err{created.error()};
    }
    IoError exhausted = IoError::custom(platform::IoErrorKind::AlreadyExists, "too many temporary files exist");
    exhausted.path = platform::path_to_utf8(absolute_base);
    return Err{exhausted};
}

}  // namespace internal
}  // namespace runner::golden
