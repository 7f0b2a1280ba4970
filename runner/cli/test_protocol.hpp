#pragma once

#include <optional>
#include <string>

#include "runner/cli/run_options.hpp"
#include "runner/engine/selection_settings.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::cli {

// What a build system that runs test programs for us asks through the
// environment. Every field is absent when its variable is unset, and then
// the run is exactly what the command line alone makes of it.
struct TestProtocol {
    // TEST_TOTAL_SHARDS and TEST_SHARD_INDEX: run only this share of the selection.
    std::optional<engine::Shard> shard;
    // TEST_SHARD_STATUS_FILE: touched to say that this program shards.
    std::optional<std::string> shard_status_file;
    // XML_OUTPUT_FILE: where the run's JUnit document goes, whatever the console format.
    std::optional<std::string> xml_output_file;
    // TESTBRIDGE_TEST_ONLY: one more name filter.
    std::optional<std::string> test_only_filter;
    // TEST_PREMATURE_EXIT_FILE: present while the run is under way, so that a
    // process that dies leaves it behind.
    std::optional<std::string> premature_exit_file;
};

// The shard the two variables name, absent when neither is set. Both must be
// unsigned decimal numbers, the total above 0 and the index below the total;
// one without the other is refused too. An error is one line without a line
// end, to follow "error: ".
Result<std::optional<engine::Shard>, std::string> shard_from(const std::optional<std::string>& total,
                                                             const std::optional<std::string>& index);

// Reads the protocol's variables; malformed shard variables are the error.
Result<TestProtocol, std::string> read_test_protocol();

// Adds what the protocol asks of the selection and the report to `options`:
// the shard, the extra filter (as if it were one more positional argument)
// and the JUnit file.
void apply_test_protocol(const TestProtocol& protocol, RunOptions& options);

}  // namespace runner::cli
