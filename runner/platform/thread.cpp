#include "runner/platform/thread.hpp"

#include "runner/platform/cxx_abi.hpp"

namespace runner::platform {
namespace {

// A plain pointer to the name the thread's starter owns, not a thread_local
// string: some C++ runtimes (mingw-w64's) run the destructors of thread_local
// objects after freeing their storage, and the heap does not survive that.
thread_local const std::string* current_name = nullptr;

}  // namespace

// The unwinding that ends a thread carries no object, and the null-reference
// check of UBSan would take the handler that lets it through for a fault.
__attribute__((no_sanitize("null"))) bool run_named_body(const std::string& name, std::function<void()>& body) {
    set_os_thread_name(name);
    current_name = &name;
    bool ended_by_exception = false;
    try {
        body();
    } catch (ThreadEndUnwind&) {
        // The body ended its thread; it ends, and is not counted as a failure.
        body = nullptr;
        current_name = nullptr;
        throw;
    } catch (...) {
        ended_by_exception = true;
    }
    // Whatever the body held is released while the thread still has its name.
    body = nullptr;
    current_name = nullptr;
    return ended_by_exception;
}

std::string current_thread_name() {
    if (current_name != nullptr) return *current_name;
    if (is_first_thread()) return "main";
    return "<unnamed>";
}

std::string_view current_thread_name_view() {
    if (current_name != nullptr) return *current_name;
    if (is_first_thread()) return "main";
    return "<unnamed>";
}

}  // namespace runner::platform
