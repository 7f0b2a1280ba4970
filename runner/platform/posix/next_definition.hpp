#pragma once

// Reaching the definition that one of this program's own C library functions
// (pthread_create, close, fwrite, ...) stands in front of.

#include <dlfcn.h>

#include <cstdio>

namespace runner::platform::posix {

// The definition of `name` that this program's own one hides: a sanitizer's
// interceptor when the program runs under one, else the C library's.
//
// A sanitizer runtime defines each function it intercepts as
// `__interceptor_<name>` and makes `<name>` a weak alias of it. Linked as a
// shared library (GCC's way) the alias comes after this program, and
// RTLD_NEXT finds it; linked into the program itself (Clang's way) this
// program's strong definition replaces the alias, and RTLD_NEXT skips the
// interceptor for the C library's, so that the sanitizer never sees a thread
// start or a descriptor close. The interceptor is looked for by its own name
// first, which works with either runtime, and also when only the suite, not
// the runner, was built with the sanitizer.
inline void* next_definition_of(const char* name) {
    // Not a std::string: the first call of a hook may come where allocating
    // is best avoided, in a child just forked, say.
    char interceptor[96];
    const int length = std::snprintf(interceptor, sizeof interceptor, "__interceptor_%s", name);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof interceptor)
        if (void* found = ::dlsym(RTLD_DEFAULT, interceptor)) return found;
    return ::dlsym(RTLD_NEXT, name);
}

}  // namespace runner::platform::posix
