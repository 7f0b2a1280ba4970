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

    python3 bench/cases_compare.py [--pairs N] [--work-pairs N] [--skip-build]
"""

import argparse
import os
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import paired  # noqa: E402

BUILD = pathlib.Path(paired.BUILD)

TARGETS = ["measure_child", "thread_floor", "cases_runner_trivial", "cases_runner_work",
           "cases_gtest_trivial", "cases_gtest_work"]
TRIVIAL_COUNT = 10_000
WORK_COUNT = 1_000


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
    args = parser.parse_args()

    if not args.skip_build:
        paired.build_release(TARGETS)
    bin_dir = BUILD / "bin"
    paired.MEASURE_CHILD = str(bin_dir / "measure_child")
    env = quiet_environment()
    runner_trivial = [bin_dir / "cases_runner_trivial", "--test-threads", "2"]

    print(paired.load_text())
    print()
    a, b, ratios = paired.measure_pair(runner_trivial, [bin_dir / "thread_floor", TRIVIAL_COUNT],
                                       pairs=args.pairs, env=env)
    paired.print_pair(f"(a) {TRIVIAL_COUNT:,} trivial cases, 2 workers: runner / thread-per-case floor",
                      "runner --test-threads 2", "thread floor, 2 at a time", a, b, ratios,
                      per_item=TRIVIAL_COUNT)
    print()
    a, b, ratios = paired.measure_pair(runner_trivial, [bin_dir / "cases_gtest_trivial"],
                                       pairs=args.pairs, env=env)
    paired.print_pair(f"(b) {TRIVIAL_COUNT:,} trivial cases: runner (2 workers) / GoogleTest",
                      "runner --test-threads 2", "GoogleTest", a, b, ratios, per_item=TRIVIAL_COUNT)
    print()
    a, b, ratios = paired.measure_pair([bin_dir / "cases_runner_work", "--test-threads", "2"],
                                       two_shards(bin_dir / "cases_gtest_work"),
                                       pairs=args.work_pairs, env=env)
    paired.print_pair(f"(c) {WORK_COUNT:,} cases of ~1 ms CPU: runner (2 workers) / GoogleTest (2 shards at once)",
                      "runner --test-threads 2", "GoogleTest, 2 shards (peak: the shell's)", a, b, ratios,
                      per_item=WORK_COUNT)
    print()
    a, b, ratios = paired.measure_pair([bin_dir / "cases_runner_work", "--test-threads", "2"],
                                       [bin_dir / "cases_gtest_work"], pairs=args.work_pairs, env=env)
    paired.print_pair(f"(d) {WORK_COUNT:,} cases of ~1 ms CPU: runner (2 workers) / GoogleTest (one process)",
                      "runner --test-threads 2", "GoogleTest", a, b, ratios, per_item=WORK_COUNT)
    print()
    work_floor = [bin_dir / "thread_floor", WORK_COUNT, "work"]
    a, b, ratios = paired.measure_pair([bin_dir / "cases_runner_work", "--test-threads", "2"], work_floor,
                                       pairs=args.work_pairs, env=env)
    paired.print_pair(f"(e) {WORK_COUNT:,} cases of ~1 ms CPU: runner (2 workers) / thread-per-case floor, same work",
                      "runner --test-threads 2", "thread floor with the work, 2 at a time", a, b, ratios,
                      per_item=WORK_COUNT)
    print()
    a, b, ratios = paired.measure_pair(work_floor, [bin_dir / "cases_gtest_work"], pairs=args.work_pairs, env=env)
    paired.print_pair(f"(f) {WORK_COUNT:,} cases of ~1 ms CPU: thread-per-case floor (2 at a time) / GoogleTest",
                      "thread floor with the work, 2 at a time", "GoogleTest", a, b, ratios, per_item=WORK_COUNT)
    print()
    print(paired.load_text())


if __name__ == "__main__":
    main()
