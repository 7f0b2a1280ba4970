/*
 * Runs a child through the runner's own platform layer and returns its output and exit status as a
 * ChildResult. The list of steering variables kept here is shared with child_environment, so both
 * ways of starting a child clear the same names.
 */
#include "tests/runner/support/suite_process.hpp"

#include <stdexcept>

#include "runner/platform/process.hpp"

namespace runner::test_support {
namespace {

// Copies byte for byte, so null bytes and ill-formed UTF-8 in the output reach the test unchanged.
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

const std::vector<std::string>& steering_variables() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::string> names = {
        "TEST_ALLOW_UNSTABLE",
        "TEST_NOCAPTURE",
        "TEST_SHUFFLE",
        "TEST_SHUFFLE_SEED",
        "TEST_THREADS",
        "TEST_MIN_STACK",
        "TEST_BACKTRACE",
        "TEST_TIME_UNIT",
        "TEST_TIME_INTEGRATION",
        "TEST_TIME_DOCTEST",
        "TERM",
        "TERMINFO",
        "TERMINFO_DIRS",
        "MSYSCON",
        "YOP_BINARY",
        "GOLDEN_UPDATE",
        "TEST_TOTAL_SHARDS",
        "TEST_SHARD_INDEX",
        "TEST_SHARD_STATUS_FILE",
        "XML_OUTPUT_FILE",
        "TESTBRIDGE_TEST_ONLY",
        "TEST_PREMATURE_EXIT_FILE",
        "TEST_TMPDIR",
    };
    return names;
}

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const EnvironmentChanges& changes) {
    platform::Command command{.program = program, .arguments = arguments, .environment = {}};
    // Removals come first: a steering variable named in `changes` is then set again by the loop
    // below.
    for (const std::string& name : steering_variables()) command.env_remove(name);
    for (const auto& [name, value] : changes) {
        if (value)
            command.env(name, *value);
        else
            command.env_remove(name);
    }
    auto started = platform::Child::spawn(command);
    // Throws instead of returning status -1, which would look like a child ended by a signal.
    if (!started) throw std::runtime_error("cannot start " + program + ": " + platform::debug_form(started.error()));
    platform::Child& child = started.value();
    child.close_stdin();

    // Both streams are read at once, so that a child filling one pipe never
    // waits for us while we wait on the other.
    ChildResult result;
    platform::ChildOutput output = child.read_outputs();
    if (output.stdout_bytes) result.out = text_of(output.stdout_bytes.value());
    if (output.stderr_bytes) result.err = text_of(output.stderr_bytes.value());

    // Waits only after both outputs are read, since a child blocked on a full pipe would never
    // exit.
    auto status = child.wait();
    if (!status) throw std::runtime_error("cannot wait for " + program + ": " + platform::debug_form(status.error()));
    result.status = status.value().code.value_or(-1);
    return result;
}

}  // namespace runner::test_support
