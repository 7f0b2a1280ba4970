#pragma once

// Everything a suite needs to declare its cases and hand them to the runner.

#include "runner/engine/bencher.hpp"
#include "runner/engine/capture.hpp"
#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/failure.hpp"
#include "runner/platform/abandonment.hpp"
#include "runner/run_suite.hpp"

namespace runner {

// What a case must undo when the run abandons it (a temporary directory, a
// child process group), and the steps that make or release such a thing.
using platform::abandon_safe;
using platform::AbandonUndo;

using engine::assert_equal;
using engine::assert_true;
using engine::Bencher;
using engine::captured_thread;
using engine::CaseDescriptor;
using engine::CaseEntry;
using engine::CaseKind;
using engine::EntryResult;
using engine::expect_ok;
using engine::fail_case;
using engine::keep_alive;
using engine::PanicExpectation;
using engine::require_ok;

}  // namespace runner
