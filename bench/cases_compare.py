#!/usr/bin/env python3
"""How close the per-case path comes to its floor, and how it compares with
GoogleTest, measured from outside as whole processes (bench/paired.py).

Configures and builds a Release build in build-release, then measures:
  (a) 10,000 trivial passing cases, 2 workers, against the thread-per-case
      floor (bench/thread_floor.cpp: create a named 2 MiB-stack thread,
      receive one message from it, join it; 2 at a time);
  (b) the same 10,000 cases on this runner against GoogleTest (one process;
      peak memory is the point);
  (c) 1,000 cases of about 1 ms CPU work each, 2 workers, against GoogleTest
      run as two shards at once (both then use two cores: about 1.0 at best);
  (d) the same 1,000 cases against GoogleTest in one process;
  (e) the same 1,000 cases against the thread-per-case floor doing the same
      work in each thread, 2 at a time: what one thread per case costs here;
  (f) that floor against GoogleTest in one process: the best ratio (d) can
      reach while each case has a thread of its own.

With --scaling, then also:
  (g) 1,000, 10,000 and 100,000 trivial cases, 2 workers, each against the
      thread-per-case floor of the same count: the time and peak memory of
      a case, which should not grow with the suite's size (the 100,000-case
      suite takes minutes more to build).

    python3 bench/cases_compare.py [--pairs N] [--work-pairs N] [--skip-build] [--scaling]

With --smoke BIN_DIR it builds nothing and runs each comparison once, with
what BIN_DIR holds of the small suites every build compiles (the *_smoke
targets, 20 and 5 cases): figures that mean nothing, from a run that shows
that every part of the benchmark still builds and runs.
"""

import argparse
import os
import pathlib
import sys

sys.dont_write_bytecode = True  # the smoke tests run these from the source tree
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import paired  # noqa: E402

BUILD = pathlib.Path(paired.BUILD)

TARGETS = ["measure_child", "thread_floor", "cases_runner_trivial", "cases_runner_work",
           "cases_gtest_trivial", "cases_gtest_work"]
TRIVIAL_COUNT = 10_000
WORK_COUNT = 1_000
SMOKE_TRIVIAL_COUNT = 20
SMOKE_WORK_COUNT = 5
SCALING_SUITES = {1_000: "cases_runner_trivial_1k", 10_000: "cases_runner_trivial", 100_000: "cases_runner_trivial_100k"}


def quiet_environment():
    """The process environment without the variables that would change a run."""
    env = dict(os.environ)
    for name in list(env):
        if name.startswith(("TEST_", "GTEST_")):
            del env[name]
    return env


def two_shards(program):
    """A shell command that runs both GoogleTest shards at once and fails when either does."""
    return ["sh", "-c",
            f"GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 '{program}' & first=$!; "
            f"GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 '{program}' & second=$!; "
            "wait $first && wait $second"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=30, help="measured pairs of (a) and (b)")
    parser.add_argument("--work-pairs", type=int, default=30, help="measured pairs of (c) and (d)")
    parser.add_argument("--skip-build", action="store_true",
                        help="measure what build-release holds now (e.g. to compare with a later build)")
    parser.add_argument("--scaling", action="store_true", help="also (g): the cost of a case from 1,000 to 100,000")
    parser.add_argument("--smoke", metavar="BIN_DIR", type=pathlib.Path,
                        help="run each comparison once on the small suites in BIN_DIR; build nothing")
    args = parser.parse_args()

    trivial_count, work_count, suffix = TRIVIAL_COUNT, WORK_COUNT, ""
    if args.smoke:
        bin_dir = args.smoke
        trivial_count, work_count, suffix = SMOKE_TRIVIAL_COUNT, SMOKE_WORK_COUNT, "_smoke"
        args.pairs = args.work_pairs = 1
        warmup = 0
    else:
        if not args.skip_build:
            paired.build_release(TARGETS + (list(SCALING_SUITES.values()) if args.scaling else []))
        bin_dir = BUILD / "bin"
        warmup = 2
    paired.MEASURE_CHILD = str(bin_dir / "measure_child")
    env = quiet_environment()

    def suite(name):
        return bin_dir / f"{name}{suffix}"

    def measure_pair(first, second, pairs):
        return paired.measure_pair(first, second, pairs=pairs, warmup=warmup, env=env)

    runner_trivial = [suite("cases_runner_trivial"), "--test-threads", "2"]
    runner_work = [suite("cases_runner_work"), "--test-threads", "2"]

    print(paired.load_text())
    print()
    a, b, ratios = measure_pair(runner_trivial, [bin_dir / "thread_floor", trivial_count], args.pairs)
    paired.print_pair(f"(a) {trivial_count:,} trivial cases, 2 workers: runner / thread-per-case floor",
                      "runner --test-threads 2", "thread floor, 2 at a time", a, b, ratios,
                      per_item=trivial_count)
    print()
    a, b, ratios = measure_pair(runner_trivial, [suite("cases_gtest_trivial")], args.pairs)
    paired.print_pair(f"(b) {trivial_count:,} trivial cases: runner (2 workers) / GoogleTest",
                      "runner --test-threads 2", "GoogleTest", a, b, ratios, per_item=trivial_count)
    print()
    a, b, ratios = measure_pair(runner_work, two_shards(suite("cases_gtest_work")), args.work_pairs)
    paired.print_pair(f"(c) {work_count:,} cases of ~1 ms CPU: runner (2 workers) / GoogleTest (2 shards at once)",
                      "runner --test-threads 2", "GoogleTest, 2 shards (peak: the shell's)", a, b, ratios,
                      per_item=work_count)
    print()
    a, b, ratios = measure_pair(runner_work, [suite("cases_gtest_work")], args.work_pairs)
    paired.print_pair(f"(d) {work_count:,} cases of ~1 ms CPU: runner (2 workers) / GoogleTest (one process)",
                      "runner --test-threads 2", "GoogleTest", a, b, ratios, per_item=work_count)
    print()
    work_floor = [bin_dir / "thread_floor", work_count, "work"]
    a, b, ratios = measure_pair(runner_work, work_floor, args.work_pairs)
    paired.print_pair(f"(e) {work_count:,} cases of ~1 ms CPU: runner (2 workers) / thread-per-case floor, same work",
                      "runner --test-threads 2", "thread floor with the work, 2 at a time", a, b, ratios,
                      per_item=work_count)
    print()
    a, b, ratios = measure_pair(work_floor, [suite("cases_gtest_work")], args.work_pairs)
    paired.print_pair(f"(f) {work_count:,} cases of ~1 ms CPU: thread-per-case floor (2 at a time) / GoogleTest",
                      "thread floor with the work, 2 at a time", "GoogleTest", a, b, ratios, per_item=work_count)
    print()
    if args.scaling:
        scaling = {1: bin_dir / "cases_runner_one", trivial_count: suite("cases_runner_trivial")} if args.smoke else {
            count: bin_dir / name for count, name in SCALING_SUITES.items()}
        smaller = None  # (count, peak MiB) of the previous size
        for count, program in scaling.items():
            # The largest suite runs for seconds; a few pairs weigh enough.
            pairs = max(1, args.pairs // (10 if count > 10_000 else 1))
            a, b, ratios = measure_pair([program, "--test-threads", "2"], [bin_dir / "thread_floor", count], pairs)
            paired.print_pair(f"(g) {count:,} trivial cases, 2 workers: runner / thread-per-case floor",
                              "runner --test-threads 2", "thread floor, 2 at a time", a, b, ratios, per_item=count)
            # The peak of a small suite is mostly the program itself; what a
            # case adds shows between two sizes.
            if smaller:
                added = (a.peak_mib() - smaller[1]) * 1024 * 1024 / (count - smaller[0])
                print(f"  peak memory each case adds over the {smaller[0]:,}-case suite: {added:,.0f} bytes")
            smaller = (count, a.peak_mib())
            print()
    print(paired.load_text())


if __name__ == "__main__":
    main()
