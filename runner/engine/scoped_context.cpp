#include "runner/engine/scoped_context.hpp"

#include <vector>

namespace runner::engine {
namespace {

// The innermost context of this thread; each links to the one made before it.
thread_local ScopedContext* innermost = nullptr;

}  // namespace

ScopedContext::ScopedContext(std::string text) : outer_(innermost), text_(std::move(text)) { innermost = this; }

ScopedContext::ScopedContext(const char* name, const void* variable, std::string (*show)(const void*))
    : outer_(innermost), text_(name), variable_(variable), show_(show) {
    innermost = this;
}

// Objects end in the reverse order of their making, so this is the innermost.
ScopedContext::~ScopedContext() { innermost = outer_; }

std::string ScopedContext::line() const { return show_ ? text_ + " := " + show_(variable_) : text_; }

std::string ScopedContext::lines() {
    std::vector<const ScopedContext*> chain;
    for (const ScopedContext* context = innermost; context; context = context->outer_) chain.push_back(context);
    std::string text;
    for (auto context = chain.rbegin(); context != chain.rend(); ++context) text += "\n" + (*context)->line();
    return text;
}

}  // namespace runner::engine
