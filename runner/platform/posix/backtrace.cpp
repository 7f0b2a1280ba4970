#include <backtrace.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>

#include "runner/platform/backtrace.hpp"
#include "runner/platform/cxx_abi.hpp"
#include "runner/platform/thread.hpp"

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

// Called once per function at `pc`: the inlined ones first, then the one
// they were inlined into.
int take_frame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto& collection = *static_cast<Collection*>(data);
    StackFrame frame;
    frame.function = function_name(pc, function);
    if (file != nullptr) frame.file = file;
    frame.line = line > 0 ? static_cast<std::uint32_t>(line) : 0;
    collection.frames->push_back(std::move(frame));
    return collection.frames->size() >= collection.max_frames ? 1 : 0;
}

struct Addresses {
    std::vector<std::uintptr_t> pcs;
    std::size_t max_frames;
};

int take_address(void* data, std::uintptr_t pc) {
    auto& addresses = *static_cast<Addresses*>(data);
    // The outermost frame of a thread reports an address of all ones.
    if (pc == std::numeric_limits<std::uintptr_t>::max()) return 1;
    addresses.pcs.push_back(pc);
    return addresses.pcs.size() >= addresses.max_frames ? 1 : 0;
}

std::vector<StackFrame> symbolized(const std::vector<std::uintptr_t>& pcs, std::size_t max_frames) {
    std::vector<StackFrame> frames;
    Collection collection{&frames, max_frames};
    for (std::uintptr_t pc : pcs) {
        if (backtrace_pcinfo(shared_state(), pc, take_frame, ignore_error, &collection) != 0) break;
    }
    return frames;
}

// A frame named by its address alone, for when there is nowhere to symbolize.
StackFrame address_frame(std::uintptr_t pc) {
    char digits[2 * sizeof(std::uintptr_t)];
    auto converted = std::to_chars(digits, digits + sizeof digits, pc, 16);
    return StackFrame{.function = "[0x" + std::string(digits, converted.ptr) + "]"};
}

// Symbolizing recurses deeply, libbacktrace through the debug information and
// the demangler through long template names: far deeper than the small stack
// a case may run on (TEST_MIN_STACK of a few pages). So the thread whose stack
// is wanted only walks it for the return addresses, which needs little room,
// and a thread of its own with a stack of this size names them.
constexpr std::size_t symbolizer_stack_size = 8 * 1024 * 1024;

}  // namespace

std::vector<StackFrame> stack_frames(int max_frames) {
    backtrace_state* state = shared_state();
    if (state == nullptr || max_frames <= 0) return {};
    // One thread at a time: libbacktrace fills its caches without locks, which
    // a thread sanitizer reports as races between failing cases.
    static std::mutex one_at_a_time;
    std::lock_guard<std::mutex> lock(one_at_a_time);
    // Each address gives at least one frame, so no more are needed than frames.
    Addresses addresses{{}, static_cast<std::size_t>(max_frames)};
    addresses.pcs.reserve(addresses.max_frames);
    // Skip this function's own frame.
    backtrace_simple(state, 1, take_address, ignore_error, &addresses);

    std::vector<StackFrame> frames;
    auto symbolizer = start_thread("backtrace", symbolizer_stack_size,
                                   [&] { frames = symbolized(addresses.pcs, addresses.max_frames); });
    if (symbolizer) {
        symbolizer.value().join();
    } else {
        for (std::uintptr_t pc : addresses.pcs) frames.push_back(address_frame(pc));
    }
    return frames;
}

}  // namespace runner::platform
