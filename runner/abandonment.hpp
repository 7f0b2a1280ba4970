#pragma once

// What a case must undo when the run abandons it (a temporary directory, a
// child process group), and the steps that make or release such a thing.

#include "runner/platform/abandonment.hpp"

namespace runner {

using platform::abandon_safe;
using platform::AbandonUndo;
using platform::Leftover;

}  // namespace runner
