/*
 * Reads what a build system asks through the environment and merges part of it into the parsed
 * options. The two shard variables are validated as a pair; the other values are carried as plain
 * text. Reading can fail and comes first, while applying cannot fail and expects options that are
 * already parsed.
 */
#include "runner/cli/test_protocol.hpp"

#include <string_view>

#include "runner/platform/environment.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner::cli {
namespace {

Result<std::uint64_t, std::string> shard_number(std::string_view variable, const std::string& value) {
    auto number = parse_unsigned_decimal(value);
    if (!number)
        return Err{std::string(variable) + " must be a number, was `" + one_line_form(value) +
                   "` (error: " + std::string(number.error()) + ")"};
    return number.value();
}

}  // namespace

Result<std::optional<engine::Shard>, std::string> shard_from(const std::optional<std::string>& total,
                                                             const std::optional<std::string>& index) {
    // Neither variable set is a success holding an empty optional, which callers must tell apart
    // from an error.
    if (!total && !index) return std::optional<engine::Shard>{};
    if (!index) return Err{std::string("TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not")};
    if (!total) return Err{std::string("TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not")};
    auto shards = shard_number("TEST_TOTAL_SHARDS", *total);
    if (!shards) return Err{std::move(shards).error()};
    // Checked before the index is parsed, so a zero total is named as the cause instead of an
    // index that could never be below it.
    if (shards.value() == 0) return Err{std::string("TEST_TOTAL_SHARDS must not be 0")};
    auto position = shard_number("TEST_SHARD_INDEX", *index);
    if (!position) return Err{std::move(position).error()};
    // Indexes count from 0: a total of 4 accepts 0 to 3, and index 4 is refused with "was 4 of 4".
    if (position.value() >= shards.value())
        return Err{"TEST_SHARD_INDEX must be less than TEST_TOTAL_SHARDS, was " + std::to_string(position.value()) +
                   " of " + std::to_string(shards.value())};
    return std::optional<engine::Shard>{engine::Shard{.total = shards.value(), .index = position.value()}};
}

Result<TestProtocol, std::string> read_test_protocol() {
    auto shard = shard_from(platform::env_text("TEST_TOTAL_SHARDS"), platform::env_text("TEST_SHARD_INDEX"));
    if (!shard) return Err{std::move(shard).error()};
    return TestProtocol{
        .shard = shard.value(),
        .shard_status_file = platform::env_text("TEST_SHARD_STATUS_FILE"),
        .xml_output_file = platform::env_text("XML_OUTPUT_FILE"),
        .test_only_filter = platform::env_text("TESTBRIDGE_TEST_ONLY"),
        .premature_exit_file = platform::env_text("TEST_PREMATURE_EXIT_FILE"),
    };
}

// Shard and XML file are overwritten, even with absent values, but the filter is appended, so a
// second call would add it twice. The status and premature-exit files are not copied and remain
// available only in `protocol`.
void apply_test_protocol(const TestProtocol& protocol, RunOptions& options) {
    options.shard = protocol.shard;
    if (protocol.test_only_filter) options.filters.push_back(*protocol.test_only_filter);
    options.xml_output_file = protocol.xml_output_file;
}

}  // namespace runner::cli
