#pragma once

#include <string>

#include "runner/vocabulary/value_form.hpp"

namespace runner::engine {

// One line of context that every failure raised or recorded on this thread
// shows after its own text while the object lives (RUNNER_INFO and
// RUNNER_CAPTURE in runner/runner.hpp). Lines show in the order their objects
// were made. A captured variable is shown when a failure happens, with the
// value it has then, so it must outlive the object: a temporary is refused.
class ScopedContext {
public:
    explicit ScopedContext(std::string text);

    template <class T>
    ScopedContext(const char* name, const T& variable)
        : ScopedContext(name, &variable, [](const void* shown) { return value_form(*static_cast<const T*>(shown)); }) {}

    template <class T>
    ScopedContext(const char*, const T&&) {
        static_assert(sizeof(T) == 0,
                      "RUNNER_CAPTURE takes a variable, whose value a later failure shows: "
                      "a temporary would be gone by then");
    }

    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;
    ~ScopedContext();

    // The text, or "name := value".
    std::string line() const;

    // The lines of the thread's context, each after a line feed; empty
    // when there is none.
    static std::string lines();

private:
    ScopedContext(const char* name, const void* variable, std::string (*show)(const void*));

    ScopedContext* outer_;
    std::string text_;
    const void* variable_ = nullptr;
    std::string (*show_)(const void*) = nullptr;
};

}  // namespace runner::engine
