#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runner/capture/capture.hpp"
#include "runner/engine/failure.hpp"

namespace runner::test_support {

// Calls `body` with its output captured, as a worker does; returns the raised
// failure, if any, and the failure text written for it.
struct Raised {
    std::optional<runner::engine::CaseFailure> failure;
    std::string captured;
};

inline Raised capture_failure(const std::function<void()>& body) {
    Raised raised;
    auto buffer = std::make_shared<runner::capture::CaptureBuffer>();
    {
        runner::capture::CaptureScope scope(buffer);
        try {
            body();
        } catch (const runner::engine::CaseFailure& failure) {
            raised.failure = failure;
        }
    }
    raised.captured = buffer->contents();
    return raised;
}

}  // namespace runner::test_support
