#!/usr/bin/env python3
"""What captured printing costs: cases that print a lot, on the runner and at
their floor (the same printing without the runner, into /dev/null), measured
from outside as whole processes (bench/paired.py), wall time, CPU time and
peak memory.

Printing: PRINT_CASES cases (100) of PRINT_LINES short lines (100,000) each
through printf, the same through std::cout (text, a number and a line feed),
PRINT_BLOCKS fwrite calls of 64 KiB (16) each, and one case whose 8 threads
each print PRINT_THREAD_LINES lines (1,000,000) through printf. Each is run
at its floor (bench/print_floor.cpp) and on the runner (bench/print_suite.cpp)
captured with the default workers, captured with --test-threads 1, and with
--no-capture, each row paired with the floor (floor, row, floor, row, ...).

    python3 bench/printing_compare.py [--pairs N] [--skip-build] [--build DIR]
                                      [--cases N] [--lines N] [--blocks N] [--thread-lines N]
"""

import argparse
import os
import pathlib
import resource
import statistics
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import paired  # noqa: E402

TARGETS = ["measure_child", "print_floor", "print_suite"]
KINDS = ["printf", "cout", "fwrite", "threads"]
ROWS = [
    ("captured, default workers", []),
    ("captured, --test-threads 1", ["--test-threads", "1"]),
    ("--no-capture", ["--no-capture"]),
]


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_timed(command, env):
    """(wall seconds, CPU seconds, peak KiB) of one run; the CPU time is that of
    measure_child and what it waited for, the command's whole process."""
    before = children_cpu()
    seconds, kib = paired.run_once(command, env=env)
    return seconds, children_cpu() - before, kib


def measure(floor, row, pairs, env):
    """Alternate runs of the floor and the row, after one unmeasured pair."""
    return paired.alternate(floor, row, lambda command: run_timed(command, env), pairs=pairs, warmup=1)


def median(runs, index):
    return statistics.median(run[index] for run in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=5, help="measured pairs per row")
    parser.add_argument("--skip-build", action="store_true", help="measure what the build folder holds now")
    parser.add_argument("--build", default=paired.BUILD, help="the build folder (build-release by default)")
    parser.add_argument("--cases", type=int, default=100)
    parser.add_argument("--lines", type=int, default=100_000)
    parser.add_argument("--blocks", type=int, default=16)
    parser.add_argument("--thread-lines", type=int, default=1_000_000)
    parser.add_argument("--kinds", default=",".join(KINDS), help="which printing, comma-separated")
    args = parser.parse_args()

    if not args.skip_build:
        paired.BUILD = args.build
        paired.build_release(TARGETS)
    bin_dir = pathlib.Path(args.build) / "bin"
    paired.MEASURE_CHILD = str(bin_dir / "measure_child")
    env = {name: value for name, value in os.environ.items() if not name.startswith("TEST_")}
    env.update(PRINT_CASES=str(args.cases), PRINT_LINES=str(args.lines), PRINT_BLOCKS=str(args.blocks),
               PRINT_THREAD_LINES=str(args.thread_lines))

    print(paired.load_text())
    print(f"{args.cases} cases of {args.lines} lines or {args.blocks} blocks of 64 KiB; "
          f"8 threads of {args.thread_lines} lines; {args.pairs} pairs a row; medians")
    for kind in args.kinds.split(","):
        floor = [bin_dir / "print_floor", kind]
        print(f"\n== {kind}")
        print(f"  {'':<28} {'wall':>10} {'CPU':>10} {'peak':>10}   {'wall/floor':>10} {'CPU/floor':>10}")
        shown_floor = False
        for name, options in ROWS:
            row = [bin_dir / "print_suite", *options, f"{kind}::"]
            floors, rows = measure(floor, row, args.pairs, env)
            if not shown_floor:
                print(f"  {'floor (no runner)':<28} {median(floors, 0) * 1000:8.1f}ms {median(floors, 1) * 1000:8.1f}ms"
                      f" {max(r[2] for r in floors) / 1024:7.1f}MiB")
                shown_floor = True
            wall_ratio = statistics.median(r[0] / f[0] for f, r in zip(floors, rows))
            cpu_ratio = statistics.median(r[1] / max(f[1], 1e-6) for f, r in zip(floors, rows))
            print(f"  {name:<28} {median(rows, 0) * 1000:8.1f}ms {median(rows, 1) * 1000:8.1f}ms"
                  f" {max(r[2] for r in rows) / 1024:7.1f}MiB   {wall_ratio:10.2f} {cpu_ratio:10.2f}")
    print()
    print(paired.load_text())


if __name__ == "__main__":
    main()
