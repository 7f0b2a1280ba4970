// Placeholder definitions of the golden component's interface, replaced by
// the real ones as they are built.
#include "runner/golden/golden_files.hpp"
#include "runner/golden/home.hpp"
#include "runner/golden/text_diff.hpp"
#include "runner/runner.hpp"

namespace runner::golden {


Home Home::create() { RUNNER_FAIL("not built yet"); }
// path_ is declared before removal_, so it already holds the path when directory_tree reads it;
// swapping the two members would break that. The undo is an empty lambda, so running it on an
// abandonment changes nothing on disk.
Home::Home(std::filesystem::path path) : path_(std::move(path)), removal_([] {}, platform::Leftover::directory_tree(path_)) {}
Home::Home(Home&& other) noexcept : path_(std::move(other.path_)), removal_(std::move(other.removal_)) {}
Home& Home::operator=(Home&&) noexcept { return *this; }
Home::~Home() = default;


bool golden_update_requested() { return false; }
// Key and extension are joined with nothing between them, so the extension has to bring its own
// dot: "help" and ".txt" give "help.txt" inside folder_.
std::filesystem::path GoldenFolder::file(std::string_view key, std::string_view extension) const { return folder_ / (std::string(key) + std::string(extension)); }
void GoldenFolder::check_exit_code(const ToolRun&, std::string_view, std::source_location) const { RUNNER_FAIL("not built yet"); }
void GoldenFolder::check_stdout(const ToolRun&, std::string_view, std::source_location) const { RUNNER_FAIL("not built yet"); }
void GoldenFolder::check_stderr(const ToolRun&, std::string_view, std::source_location) const { RUNNER_FAIL("not built yet"); }
void GoldenFolder::check_bytes(const Bytes&, std::string_view, std::source_location) const { RUNNER_FAIL("not built yet"); }
void record_golden_file(const std::filesystem::path&, std::string_view) { RUNNER_FAIL("not built yet"); }
std::string debug_text(const ExitCodeParseError&) { return {}; }
// The text is not looked at: every input, a valid number included, gives the Empty error.
Result<std::int32_t, ExitCodeParseError> parse_exit_code(std::string_view) { return Err{ExitCodeParseError{ExitCodeParseErrorKind::Empty}}; }
// Hands back the same view, white space included, so it stays valid only as long as the caller's
// text.
std::string_view trim_white_space(std::string_view text) { return text; }
std::int32_t read_exit_code_file(const std::filesystem::path&) { RUNNER_FAIL("not built yet"); }
std::string unified_diff(std::string_view, std::string_view) { return {}; }

}  // namespace runner::golden
