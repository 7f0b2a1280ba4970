#include "tests/golden_yop/golden_home.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "runner/platform/directory_tree.hpp"
#include "runner/platform/file_contents.hpp"
#include "runner/platform/temp_dir.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/tool_run.hpp"

namespace golden {
namespace {

using runner::platform::IoError;
using runner::platform::IoStatus;

constexpr int max_name_attempts = 65536;

IoStatus create_directory_tree(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return runner::Err{IoError::from_os(error.value())};
    return {};
}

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

GoldenHome GoldenHome::create() {
    // One step: a run abandoned meanwhile removes the whole home afterwards,
    // instead of racing with the making of .zivare, which would bring the
    // removed home back.
    return runner::abandon_safe([] {
        GoldenHome home(RUNNER_REQUIRE_OK(create_home_dir(runner::platform::system_temp_dir(), random_home_name)));
        // From here on a failure unwinds through `home`, which removes the directory.
        RUNNER_REQUIRE_OK(create_directory_tree(home.path_ / ".zivare"));
        // Always the default tool, whatever YOP_BINARY says, so the text is made once.
        static const std::string settings = settings_text(normalized_path_text(default_tool_path()));
        RUNNER_REQUIRE_OK(runner::platform::write_file(home.path_ / ".zivare" / "settings.json", settings));
        return home;
    });
}

GoldenHome::GoldenHome(std::filesystem::path path)
    : path_(std::move(path)),
      removal_([path = path_] { runner::platform::remove_tree(path); },
               runner::platform::Leftover::directory_tree(path_)) {}

GoldenHome::GoldenHome(GoldenHome&& other) noexcept
    : path_(std::exchange(other.path_, {})), removal_(std::move(other.removal_)) {}

GoldenHome& GoldenHome::operator=(GoldenHome&& other) noexcept {
    if (this != &other) {
        GoldenHome released(std::move(*this));
        path_ = std::exchange(other.path_, {});
        removal_ = std::move(other.removal_);
    }
    return *this;
}

GoldenHome::~GoldenHome() {
    if (path_.empty()) return;
    runner::abandon_safe([this] {
        runner::platform::remove_tree(path_);
        removal_.reset();
    });
}

std::string settings_text(std::string_view tool_text) {
    std::string text = R"({"env":{"YOP":")";
    text += tool_text;
    text += R"(","LIVE":")";
    text += tool_text;
    text += R"( live"},"hooks":{}})";
    return text;
}

std::string random_home_name() {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return ".tmp" + draw_name_characters(alphabet, 6);
}

runner::Result<std::filesystem::path, IoError> create_home_dir(const std::filesystem::path& base,
                                                               const std::function<std::string()>& next_name) {
    std::error_code error;
    std::filesystem::path absolute_base = std::filesystem::absolute(base, error);
    if (error) return runner::Err{IoError::from_os(error.value())};
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        std::filesystem::path candidate = absolute_base / next_name();
        IoStatus created = runner::platform::create_directory(candidate);
        if (created) return candidate;
        if (created.error().kind != runner::platform::IoErrorKind::AlreadyExists) return runner::Err{created.error()};
    }
    IoError exhausted =
        IoError::custom(runner::platform::IoErrorKind::AlreadyExists, "too many temporary files exist");
    exhausted.path = absolute_base.string();
    return runner::Err{exhausted};
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace golden
