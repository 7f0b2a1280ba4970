#pragma once

#include "tests/runner/support/temporary_directory.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/terminal/text_output.hpp"

namespace runner::terminal::testing {

// A description in the shape of the compiled format, built by capability
// name, so that tests can make exactly the file they need.
struct CompiledEntry {
    std::string names = "test|test terminal";
    bool wide_numbers = false;
    std::vector<std::pair<std::string, bool>> booleans;
    std::vector<std::pair<std::string, std::int32_t>> numbers;                // -1 absent, -2 cancelled
    std::vector<std::pair<std::string, std::optional<std::string>>> strings;  // nullopt: cancelled

    // User-defined capabilities, in the extended section when any is given.
    std::vector<std::pair<std::string, bool>> extended_booleans;
    std::vector<std::pair<std::string, std::int32_t>> extended_numbers;
    std::vector<std::pair<std::string, std::string>> extended_strings;
};

// The bytes of `entry` in the compiled format.
std::string compile(const CompiledEntry& entry);

// The size of the standard part of compile(entry), before any extended section.
std::size_t standard_part_size(const CompiledEntry& entry);

// An entry much like a real colour terminal's: names, booleans, both kinds of
// numbers, colour strings with conditionals, and a few extended capabilities.
CompiledEntry color_terminal_entry(bool wide_numbers);

// A TextOutput that keeps what is written, optionally failing every write.
class StringOutput final : public TextOutput {
public:
    explicit StringOutput(std::string* sink, bool fail_writes = false) : sink_(sink), fail_writes_(fail_writes) {}
    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override { return {}; }

private:
    std::string* sink_;
    bool fail_writes_;
};

using TemporaryDirectory = runner::test_support::TemporaryDirectory;

}  // namespace runner::terminal::testing
