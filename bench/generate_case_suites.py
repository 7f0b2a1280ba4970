"""Writes the source files of one generated benchmark suite.

    generate_case_suites.py FRAMEWORK BODY COUNT FILES OUT_DIR

FRAMEWORK is "runner" or "gtest"; BODY is "trivial" (an empty passing case)
or "work" (about 1 ms of CPU work, bench/case_work.hpp). COUNT cases are
spread over FILES files named cases_0.cpp ...; the runner's files also get a
main.cpp. Files whose content did not change are left alone, so a rebuild
compiles nothing.
"""

import pathlib
import sys


def case_source(framework, body, names):
    lines = ["#include <cstdlib>"] if body == "work" else []
    if framework == "runner":
        lines.append('#include "runner/runner.hpp"')
    else:
        lines.append("#include <gtest/gtest.h>")
    if body == "work":
        lines.append('#include "bench/case_work.hpp"')
    lines.append("")
    for index, name in names:
        statement = ""
        if body == "work":
            # The result is used, so the work cannot be dropped.
            statement = f"if (bench::case_work({index}) == 0) std::abort();"
        if framework == "runner":
            lines.append(f"RUNNER_CASE({name}) {{ {statement} }}")
        else:
            lines.append(f"TEST(Generated, {name}) {{ {statement} }}")
    return "\n".join(lines) + "\n"


RUNNER_MAIN = """#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), runner::registered_cases());
    return 0;
}
"""


def write_if_changed(path, text):
    if path.exists() and path.read_text() == text:
        return
    path.write_text(text)


def main():
    framework, body, count, files, out_dir = sys.argv[1:6]
    count, files = int(count), int(files)
    out = pathlib.Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    cases = [(i, f"case_{i:05d}") for i in range(count)]
    per_file = (count + files - 1) // files
    for f in range(files):
        chunk = cases[f * per_file:(f + 1) * per_file]
        write_if_changed(out / f"cases_{f}.cpp", case_source(framework, body, chunk))
    if framework == "runner":
        write_if_changed(out / "main.cpp", RUNNER_MAIN)


if __name__ == "__main__":
    main()
