#include "runner/engine/selection.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "runner/engine/failure.hpp"
#include "runner/vocabulary/siphash.hpp"

namespace runner::engine {
namespace {

bool matches(std::string_view name, std::string_view pattern, bool exact) {
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

bool any_matches(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matches(name, pattern, exact); });
}

bool is_selected(const CaseDescriptor& row, const cli::RunOptions& options) {
    if (!options.filters.empty() && !any_matches(row.name, options.filters, options.exact)) return false;
    if (any_matches(row.name, options.skip, options.exact)) return false;
    if (options.exclude_should_panic && row.should_panic.kind != PanicExpectation::Kind::None) return false;
    if (options.ignored_mode == cli::IgnoredMode::Only && !row.ignore) return false;
    return true;
}

}  // namespace

std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const cli::RunOptions& options) {
    std::vector<CaseDescriptor> selected;
    for (const CaseDescriptor& row : table) {
        if (!is_selected(row, options)) continue;
        selected.push_back(row);
        // Include and Only both run the ignored cases that are still selected.
        if (options.ignored_mode != cli::IgnoredMode::Normal) selected.back().ignore = false;
    }
    return selected;
}

RunPlan plan_run(const std::vector<CaseDescriptor>& table, const cli::RunOptions& options) {
    RunPlan plan;
    CaseId next_id = 0;
    for (CaseDescriptor& descriptor : select_cases(table, options)) {
        if (descriptor.is_benchmark() && !options.run_benchmarks)
            descriptor.entry.kind = CaseEntry::Kind::BenchmarkAsCase;
        RunCase run_case{next_id++, std::move(descriptor)};
        if (run_case.descriptor.is_benchmark())
            plan.benchmarks.push_back(std::move(run_case));
        else
            plan.plain.push_back(std::move(run_case));
    }
    plan.filtered_out = table.size() - plan.plain.size() - plan.benchmarks.size();
    return plan;
}

std::uint64_t seed_from_clock(std::chrono::system_clock::time_point now) {
    auto since_epoch = now.time_since_epoch();
    if (since_epoch < std::chrono::system_clock::duration::zero()) {
        auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(-since_epoch).count();
        raise_fatal("Failed to get system time: the clock reads " + std::to_string(before) +
                    " ns before 1970-01-01 00:00:00 UTC");
    }
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    // Unsigned arithmetic wraps modulo 2^64, which is the reduction wanted.
    return static_cast<std::uint64_t>(seconds.count()) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(nanoseconds.count());
}

std::optional<std::uint64_t> shuffle_seed(const cli::RunOptions& options) {
    if (options.shuffle_seed) return options.shuffle_seed;
    if (options.shuffle) return seed_from_clock(std::chrono::system_clock::now());
    return std::nullopt;
}

std::uint64_t name_list_digest(const std::vector<RunCase>& cases) {
    std::string bytes;
    append_le64(bytes, cases.size());
    for (const RunCase& run_case : cases) {
        append_le64(bytes, 2);
        bytes += run_case.descriptor.name;
        bytes.push_back(static_cast<char>(0xff));
        append_le64(bytes, 0);
    }
    return sip_hash_1_3(bytes);
}

std::uint64_t next_shuffle_state(std::uint64_t state, std::uint64_t digest) {
    std::string bytes;
    append_le64(bytes, state);
    append_le64(bytes, digest);
    return sip_hash_1_3(bytes);
}

void shuffle_cases(std::uint64_t seed, std::vector<RunCase>& cases) {
    const std::uint64_t digest = name_list_digest(cases);
    std::uint64_t state = seed;
    const std::size_t n = cases.size();
    for (std::size_t i = 0; i < n; ++i) {
        state = next_shuffle_state(state, digest);
        std::size_t j = i + static_cast<std::size_t>(state % (n - i));
        if (j != i) std::swap(cases[i], cases[j]);
    }
}

}  // namespace runner::engine
