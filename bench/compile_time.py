#!/usr/bin/env python3
"""What a suite's translation unit costs to compile, against the popular C++
harnesses installed on this machine.

  python3 bench/compile_time.py [--runs N] [--cxx COMPILER] [--keep DIR]

Writes two units for this runner and for each harness whose header the
compiler finds (GoogleTest, doctest, Catch2 as Debian installs them, from the
packages googletest, doctest-dev and catch2): one with a single case of one
check, and one with 100 cases of three checks each (a condition, an equality
of ints, and in turn an equality of strings or a less-than; this runner's in
its non-fatal and decomposed forms). Each unit holds
only its cases: no main, which every harness keeps in a unit of its own.
Each is compiled with the same command, `COMPILER -std=c++20 -O0 -c` and this
project's folder on the include path, N times (3 by default), the units
taking turns so that the machine's load weighs on all alike; the table shows
the median CPU seconds (user + system) of the compiler and the lines that
the unit preprocesses to. A harness that is not installed is skipped, with a
line saying so.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASES = 100


def unit_writer(include, case, true, equal, less):
    """A writer of units in one harness's spelling: `include` is the header's
    include line, `case` names a case from its number, and `true`, `equal` and
    `less` write a check of one condition or of two values."""

    def unit(cases):
        lines = ["#include <string>", "", include, ""]
        for i in range(cases):
            lines.append(case(i) + " {")
            lines.append(f"    {true(f'{i} + 1 > {i}')};")
            if cases > 1:
                lines.append(f"    const int value = {i} * 3;")
                lines.append(f"    {equal('value', str(i * 3))};")
                if i % 2 == 0:
                    lines.append(f'    const std::string name = "case_{i}";')
                    expected_name = f'"case_{i}"'
                    lines.append(f"    {equal('name', expected_name)};")
                else:
                    lines.append(f"    {less('value', str(i * 3 + 1))};")
            lines.append("}")
        return "\n".join(lines) + "\n"

    return unit


# This runner's checks in the forms a suite ported from doctest or Catch2
# writes: a non-fatal condition and conditions of one comparison, which show
# their values as the two-value checks do.
runner_unit = unit_writer(
    '#include "runner/runner.hpp"',
    lambda i: f"RUNNER_CASE(case_{i})",
    lambda condition: f"RUNNER_CHECK({condition})",
    lambda left, right: f"RUNNER_ASSERT({left} == {right})",
    lambda left, right: f"RUNNER_ASSERT({left} < {right})",
)

gtest_unit = unit_writer(
    "#include <gtest/gtest.h>",
    lambda i: f"TEST(Suite, case_{i})",
    lambda condition: f"ASSERT_TRUE({condition})",
    lambda left, right: f"ASSERT_EQ({left}, {right})",
    lambda left, right: f"ASSERT_LT({left}, {right})",
)


def expression_unit(header):
    # doctest and Catch2 share the form of their cases and checks.
    return unit_writer(
        f"#include <{header}>",
        lambda i: f'TEST_CASE("case_{i}")',
        lambda condition: f"REQUIRE({condition})",
        lambda left, right: f"REQUIRE({left} == {right})",
        lambda left, right: f"REQUIRE({left} < {right})",
    )


# (column, header whose presence says the harness is installed, unit writer).
HARNESSES = [
    ("this runner", None, runner_unit),
    ("GoogleTest", "gtest/gtest.h", gtest_unit),
    ("doctest", "doctest/doctest.h", expression_unit("doctest/doctest.h")),
    ("Catch2", "catch2/catch.hpp", expression_unit("catch2/catch.hpp")),
]


def flags(cxx):
    return [cxx, "-std=c++20", "-O0", "-I", ROOT]


def installed(cxx, header):
    probe = subprocess.run(flags(cxx) + ["-x", "c++", "-E", "-o", os.devnull, "-"],
                           input=f"#include <{header}>\n", text=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def cpu_seconds(command):
    """The CPU seconds (user + system) of `command` and its children."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        sys.exit(f"compile failed: {' '.join(command)}\n{result.stdout}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def preprocessed_lines(cxx, source):
    result = subprocess.run(flags(cxx) + ["-E", "-P", source], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, check=True)
    return result.stdout.count("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3, help="compilations per unit (median taken)")
    parser.add_argument("--cxx", default="g++", help="the compiler (default g++)")
    parser.add_argument("--keep", help="write the units into this folder and leave them there")
    args = parser.parse_args()

    harnesses = []
    for name, header, writer in HARNESSES:
        if header is None or installed(args.cxx, header):
            harnesses.append((name, writer))
        else:
            print(f"{name}: not installed ({header} not found), skipped")

    folder = args.keep or tempfile.mkdtemp(prefix="compile_time_")
    os.makedirs(folder, exist_ok=True)
    rows = [("1 case", 1), (f"{CASES} cases", CASES)]
    units = {}  # (row, column) -> source path
    for row, cases in rows:
        for column, (name, writer) in enumerate(harnesses):
            path = os.path.join(folder, f"{name.replace(' ', '_').lower()}_{cases}.cpp")
            with open(path, "w") as out:
                out.write(writer(cases))
            units[(row, column)] = path

    try:
        times = {key: [] for key in units}
        for _ in range(args.runs):
            for key, path in units.items():
                obj = path[:-len(".cpp")] + ".o"
                times[key].append(cpu_seconds(flags(args.cxx) + ["-c", path, "-o", obj]))
        lines = {key: preprocessed_lines(args.cxx, path) for key, path in units.items()}
    finally:
        if not args.keep:
            shutil.rmtree(folder)

    compiler = subprocess.run([args.cxx, "--version"], stdout=subprocess.PIPE, text=True).stdout.splitlines()[0]
    print(f"CPU seconds of `{args.cxx} -std=c++20 -O0 -c`, median of {args.runs} ({compiler});"
          " preprocessed lines in parentheses")
    width = 20
    print(f"{'':10}" + "".join(f"{name:>{width}}" for name, _ in harnesses))
    for row, _ in rows:
        cells = []
        for column in range(len(harnesses)):
            cell = f"{statistics.median(times[(row, column)]):.3f} ({lines[(row, column)]:,})"
            cells.append(f"{cell:>{width}}")
        print(f"{row:10}" + "".join(cells))


if __name__ == "__main__":
    main()
