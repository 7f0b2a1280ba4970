#include "runner/golden/home.hpp"

#include <optional>
#include <system_error>
#include <utility>

#include "runner/abandonment.hpp"
#include "runner/golden/internal/home_dir.hpp"
#include "runner/platform/directory_tree.hpp"
#include "runner/platform/path_text.hpp"
#include "runner/platform/random_name.hpp"
#include "runner/platform/temp_dir.hpp"
#include "runner/runner.hpp"

namespace runner::golden {
namespace {

constexpr int max_name_attempts = 65536;

}  // namespace

Home Home::create(SourceLocation where) { return engine::require_ok(try_create(), where); }

Result<Home, IoError> Home::try_create() {
    // One step: a run abandoned meanwhile removes the home afterwards instead
    // of missing one made just then. Each name is registered before its
    // folder is made, so that a process killed at any moment leaves nothing
    // the watchdog does not know of; one that is killed before the folder
    // exists has the watchdog remove nothing.
    return abandon_safe([]() -> Result<Home, IoError> {
        std::optional<AbandonUndo> removal;
        auto path = internal::create_home_dir(platform::run_temp_dir(), internal::random_home_name,
                                              [&](const std::filesystem::path& candidate) {
                                                  removal.reset();
                                                  if (!candidate.empty())
                                                      removal.emplace([candidate] { platform::remove_tree(candidate); },
                                                                      platform::Leftover::directory_tree(candidate));
                                              });
        if (!path) return Err{std::move(path).error()};
        return Home(std::move(path).value(), std::move(*removal));
    });
}

Home::Home(std::filesystem::path path, AbandonUndo removal) : path_(std::move(path)), removal_(std::move(removal)) {}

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

std::string random_home_name() { return ".tmp" + platform::random_alphanumerics(6); }

Result<std::filesystem::path, IoError> create_home_dir(const std::filesystem::path& base,
                                                       const std::function<std::string()>& next_name,
                                                       const std::function<void(const std::filesystem::path&)>& claim) {
    std::error_code error;
    std::filesystem::path absolute_base = std::filesystem::absolute(base, error);
    if (error) return Err{IoError::from_os(error.value())};
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        std::filesystem::path candidate = absolute_base / platform::path_from_utf8(next_name());
        if (claim) claim(candidate);
        platform::IoStatus created = platform::create_directory(candidate);
        if (created) return candidate;
        // Someone else's folder: the claim on it must go at once.
        if (claim) claim({});
        if (created.error().kind != platform::IoErrorKind::AlreadyExists) return Err{created.error()};
    }
    IoError exhausted = IoError::custom(platform::IoErrorKind::AlreadyExists, "too many temporary files exist");
    exhausted.path = platform::path_to_utf8(absolute_base);
    return Err{exhausted};
}

}  // namespace internal
}  // namespace runner::golden
