// The floor under the printing benchmark: the cases' printing, one case after
// another on one thread, with no runner.
//
//     print_floor printf|cout|fwrite|threads

#include <cstdio>
#include <string_view>

#include "bench/print_work.hpp"

int main(int argc, char** argv) {
    using bench::Printing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: print_floor printf|cout|fwrite|threads\n");
        return 2;
    }
    for (Printing kind : {Printing::Printf, Printing::Cout, Printing::Fwrite, Printing::Threads}) {
        if (bench::printing_name(kind) != argv[1]) continue;
        for (int i = 0; i < bench::cases_of(kind); ++i) bench::print_one_case(kind);
        return 0;
    }
    std::fprintf(stderr, "print_floor: unknown printing %s\n", argv[1]);
    return 2;
}
