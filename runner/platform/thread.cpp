#include "runner/platform/thread.hpp"

#include "runner/platform/cxx_abi.hpp"

namespace runner::platform {
// The unwinding that ends a thread carries no object, and the null-reference
// check of UBSan would take the handler that lets it through for a fault.
__attribute__((no_sanitize("null"))) bool run_named_body(const std::string& name, std::function<void()>& body) {
    set_os_thread_name(name);
    keep_thread_name(&name);
    bool ended_by_exception = false;
    try {
        body();
    } catch (ThreadEndUnwind&) {
        // The body ended its thread; it ends, and is not counted as a failure.
        body = nullptr;
        keep_thread_name(nullptr);
        throw;
    } catch (...) {
        ended_by_exception = true;
    }
    // Whatever the body held is released while the thread still has its name.
    body = nullptr;
    keep_thread_name(nullptr);
    return ended_by_exception;
}

std::string current_thread_name() {
    if (const std::string* name = kept_thread_name()) return *name;
    if (is_first_thread()) return "main";
    return "<unnamed>";
}

std::string_view current_thread_name_view() {
    if (const std::string* name = kept_thread_name()) return *name;
    if (is_first_thread()) return "main";
    return "<unnamed>";
}

}  // namespace runner::platform
