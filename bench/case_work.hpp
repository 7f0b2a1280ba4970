#pragma once

// The body of a "working" benchmark case: about a millisecond of CPU work
// on this machine, the same instructions under every framework compared.

#include <cstdint>

namespace bench {

inline std::uint64_t case_work(std::uint64_t seed) {
    std::uint64_t x = seed | 1;
    for (int i = 0; i < 700'000; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the compiler from folding the loop away.
        asm volatile("" : "+r"(x));
    }
    return x;
}

}  // namespace bench
