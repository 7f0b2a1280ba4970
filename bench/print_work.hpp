#pragma once

// What the cases of the printing benchmark print, the same instructions with
// and without the runner. Sizes come from the environment so that a smoke
// run is quick: PRINT_CASES cases of PRINT_LINES lines (or PRINT_BLOCKS
// blocks of 64 KiB), and PRINT_THREAD_LINES lines from each of 8 threads.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

inline int size_from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

inline int print_cases() { return size_from_environment("PRINT_CASES", 100); }
inline int print_lines() { return size_from_environment("PRINT_LINES", 100'000); }
inline int print_blocks() { return size_from_environment("PRINT_BLOCKS", 16); }
inline int print_thread_lines() { return size_from_environment("PRINT_THREAD_LINES", 1'000'000); }

inline constexpr int printing_threads = 8;

enum class Printing { Printf, Cout, Fwrite, Threads };

inline constexpr std::string_view printing_name(Printing kind) {
    switch (kind) {
        case Printing::Printf: return "printf";
        case Printing::Cout: return "cout";
        case Printing::Fwrite: return "fwrite";
        case Printing::Threads: return "threads";
    }
    return "";
}

inline void printf_lines(int lines) {
    for (int i = 0; i < lines; ++i) std::printf("a short line of output %d\n", i);
}

inline void cout_lines(int lines) {
    for (int i = 0; i < lines; ++i) std::cout << "a short line of output " << i << '\n';
}

inline void fwrite_blocks(int blocks) {
    static const std::string block(64 * 1024, 'x');
    for (int i = 0; i < blocks; ++i) std::fwrite(block.data(), 1, block.size(), stdout);
}

inline void threads_printing(int lines) {
    std::vector<std::thread> threads;
    for (int t = 0; t < printing_threads; ++t) threads.emplace_back([lines] { printf_lines(lines); });
    for (std::thread& thread : threads) thread.join();
}

// One case's printing: the Threads kind is one case in all.
inline void print_one_case(Printing kind) {
    switch (kind) {
        case Printing::Printf: printf_lines(print_lines()); break;
        case Printing::Cout: cout_lines(print_lines()); break;
        case Printing::Fwrite: fwrite_blocks(print_blocks()); break;
        case Printing::Threads: threads_printing(print_thread_lines()); break;
    }
}

inline int cases_of(Printing kind) { return kind == Printing::Threads ? 1 : print_cases(); }

}  // namespace bench
