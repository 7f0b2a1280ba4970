#include <backtrace.h>

#include <cstdint>
#include <limits>
#include <mutex>

#include "runner/platform/backtrace.hpp"
#include "runner/platform/demangle.hpp"

namespace runner::platform {
namespace {

// Symbolizing goes through the compiler's own libbacktrace, which reads the
// executable's debug information for function names, files and lines.

void ignore_error(void*, const char*, int) {}

// Made once per process: the state caches what it has read of the executable.
backtrace_state* shared_state() {
    static backtrace_state* const state = backtrace_create_state(nullptr, 1, ignore_error, nullptr);
    return state;
}

struct Collection {
    std::vector<StackFrame>* frames;
    std::size_t max_frames;
};

void take_symbol_name(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
    if (symbol != nullptr) *static_cast<std::string*>(data) = demangled_name(symbol);
}

// The symbol table's name of the function holding `pc`, with its namespaces
// and parameters; empty when the executable has no symbols.
std::string symbol_name(std::uintptr_t pc) {
    std::string name;
    backtrace_syminfo(shared_state(), pc, take_symbol_name, ignore_error, &name);
    return name;
}

// The debug information often names a function without its namespaces and
// parameters ("call_entry"). The symbol table's full name replaces it when it
// names the same function; a function inlined into another keeps its own
// short name, as the symbol there is the other function's.
std::string function_name(std::uintptr_t pc, const char* debug_name) {
    std::string symbol = symbol_name(pc);
    if (debug_name == nullptr) return symbol;
    std::string name = demangled_name(debug_name);
    return !symbol.empty() && symbol.find(name + "(") != std::string::npos ? symbol : name;
}

int take_frame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto& collection = *static_cast<Collection*>(data);
    // The outermost frame of a thread reports an address of all ones.
    if (pc == std::numeric_limits<std::uintptr_t>::max()) return 1;
    StackFrame frame;
    frame.function = function_name(pc, function);
    if (file != nullptr) frame.file = file;
    frame.line = line > 0 ? static_cast<std::uint32_t>(line) : 0;
    collection.frames->push_back(std::move(frame));
    return collection.frames->size() >= collection.max_frames ? 1 : 0;
}

}  // namespace

std::vector<StackFrame> stack_frames(int max_frames) {
    std::vector<StackFrame> frames;
    backtrace_state* state = shared_state();
    if (state == nullptr || max_frames <= 0) return frames;
    Collection collection{&frames, static_cast<std::size_t>(max_frames)};
    // One thread at a time: libbacktrace fills its caches without locks, which
    // a thread sanitizer reports as races between failing cases.
    static std::mutex one_at_a_time;
    std::lock_guard<std::mutex> lock(one_at_a_time);
    // Skip this function's own frame.
    backtrace_full(state, 1, take_frame, ignore_error, &collection);
    return frames;
}

}  // namespace runner::platform
