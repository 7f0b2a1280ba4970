#!/usr/bin/env python3
"""A run's fixed cost: a suite of one trivial case on this runner against the
same on GoogleTest, as whole processes, each started as CTest starts a suite
once per case (the runner with --exact NAME, GoogleTest with --gtest_filter).

Configures and builds a Release build in build-release, then measures, each
pair run alternately (bench/paired.py):
  (a) the wall time of the one-case run against GoogleTest's;
  (b) the CPU time (user + system) of the same two, which the machine's load
      disturbs less than wall time, and which CTest pays once per case;
  (c) the one-case run against its own listing (--list), which arms nothing
      for the run's end: what a run costs beyond starting the program.
The number of processes on the machine is printed beside the load: a run's
start and end must not grow with it.

    python3 bench/startup_compare.py [--pairs N] [--skip-build]

With --smoke BIN_DIR it builds nothing and runs each comparison once with
what BIN_DIR holds: figures that mean nothing, from a run that shows that the
benchmark still builds and runs.
"""

import argparse
import os
import pathlib
import statistics
import sys

sys.dont_write_bytecode = True  # the smoke tests run these from the source tree
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import paired  # noqa: E402
from cases_compare import quiet_environment  # noqa: E402

BUILD = pathlib.Path(paired.BUILD)
TARGETS = ["measure_child", "cases_runner_one", "cases_gtest_one"]
CASE = "case_00000"


def process_count():
    return sum(1 for name in os.listdir("/proc") if name.isdigit())


def cpu_seconds(command, env):
    """Runs `command` with its output discarded; returns its user + system CPU
    seconds. Started by posix_spawn, which copies nothing of this process."""
    null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_RDWR, 0) for fd in (0, 1, 2)]
    pid = os.posix_spawn(str(command[0]), [str(part) for part in command], env, file_actions=null)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{' '.join(map(str, command))} ended with {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime


def measure_cpu(first, second, pairs, warmup, env):
    return paired.alternate(first, second, lambda command: cpu_seconds(command, env), pairs=pairs, warmup=warmup)


def print_cpu(title, first_name, second_name, a, b):
    # A run of a few milliseconds may be charged no CPU tick at all; the
    # ratio of the sums weighs every run, where per-pair ratios could divide by 0.
    print(f"== {title}")
    print(f"  {first_name:<44} {statistics.median(a) * 1000:9.2f} ms CPU (median)")
    print(f"  {second_name:<44} {statistics.median(b) * 1000:9.2f} ms CPU (median)")
    ratio = f"{sum(a) / sum(b):.3f}" if sum(b) > 0 else "n/a (no CPU time charged)"
    print(f"  ratio of the CPU time summed over {len(a)} pairs: {ratio}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=200, help="measured pairs of each comparison")
    parser.add_argument("--skip-build", action="store_true",
                        help="measure what build-release holds now (e.g. to compare with a later build)")
    parser.add_argument("--smoke", metavar="BIN_DIR", type=pathlib.Path,
                        help="run each comparison once with what BIN_DIR holds; build nothing")
    args = parser.parse_args()

    if args.smoke:
        bin_dir, pairs, warmup = args.smoke, 1, 0
    else:
        if not args.skip_build:
            paired.build_release(TARGETS)
        bin_dir, pairs, warmup = BUILD / "bin", args.pairs, 5
    paired.MEASURE_CHILD = str(bin_dir / "measure_child")
    env = quiet_environment()
    runner_one = [bin_dir / "cases_runner_one", "--exact", CASE]
    gtest_one = [bin_dir / "cases_gtest_one", f"--gtest_filter=Generated.{CASE}"]

    print(f"{paired.load_text()}; {process_count()} processes")
    print()
    a, b, ratios = paired.measure_pair(runner_one, gtest_one, pairs=pairs, warmup=warmup, env=env)
    paired.print_pair("(a) one trivial case, wall time: runner / GoogleTest", "runner --exact NAME",
                      "GoogleTest --gtest_filter=NAME", a, b, ratios)
    print()
    a, b = measure_cpu(runner_one, gtest_one, pairs, warmup, env)
    print_cpu("(b) one trivial case, CPU time: runner / GoogleTest", "runner --exact NAME",
              "GoogleTest --gtest_filter=NAME", a, b)
    print()
    a, b, ratios = paired.measure_pair(runner_one, [*runner_one, "--list"], pairs=pairs, warmup=warmup, env=env)
    paired.print_pair("(c) one trivial case: run / listing", "runner --exact NAME", "runner --exact NAME --list",
                      a, b, ratios)
    print()
    print(f"{paired.load_text()}; {process_count()} processes")


if __name__ == "__main__":
    main()
