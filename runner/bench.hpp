#pragma once

// Benchmarks: declared as cases are, run as cases unless the run asks for
// benchmarks, when their bodies are measured.

#include "runner/engine/bencher.hpp"
#include "runner/runner.hpp"

namespace runner {

using engine::Bencher;
// What Bencher::samples() gives back once a benchmark has been measured.
using engine::BenchSamples;
using engine::keep_alive;

}  // namespace runner

// Declares the benchmark `name`, as RUNNER_CASE does a case; its body gets
// the runner::Bencher as `bencher`.
#define RUNNER_BENCH                                                                           \
    static constexpr ::runner::engine::MacroSite<::runner::SourceLocation::current().line(),   \
                                                 ::runner::SourceLocation::current().column()> \
        RUNNER_BENCH_NAMED_
#define RUNNER_BENCH_NAMED_(name, ...)                                                                                 \
    runner_case_site_##name{};                                                                                         \
    static_assert(decltype(runner_case_site_##name)::line == ::runner::SourceLocation::current().line(),               \
                  RUNNER_ONE_LINE_MESSAGE_("RUNNER_BENCH"));                                                           \
    static void name(::runner::Bencher& bencher);                                                                      \
    static constexpr ::runner::engine::CaseDeclaration runner_case_declaration_##name =                                \
        runner_case_site_##name.declaration(#name, ::runner::SourceLocation::current().file_name(),                    \
                                            sizeof("RUNNER_BENCH") - 1);                                               \
    static const ::runner::engine::CaseRegistration runner_case_registration_##name(runner_case_declaration_##name,    \
                                                                                    &name __VA_OPT__(, ) __VA_ARGS__); \
    static void name([[maybe_unused]] ::runner::Bencher& bencher)
