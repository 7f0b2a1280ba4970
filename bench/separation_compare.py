#!/usr/bin/env python3
"""What running the cases in a worker process costs, side by side in one run:
each suite separated (the default) against the same suite with
TEST_IN_PROCESS=1, pairs run alternately so that the machine's load weighs on
both alike; and a one-case suite's start, separated, against GoogleTest's
one-case suite.

    python3 bench/separation_compare.py [--pairs 30] [--bin-dir build-release/bin]

Without --bin-dir it builds what it needs in build-release first.
"""

import argparse
import os
import pathlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paired  # noqa: E402

TARGETS = ["measure_child", "cases_runner_trivial", "cases_runner_one", "cases_gtest_one", "golden_yop", "yop"]


def quiet_environment():
    env = dict(os.environ)
    for name in list(env):
        if name.startswith("TEST_") or name in ("YOP_BINARY", "GOLDEN_UPDATE"):
            del env[name]
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--bin-dir")
    args = parser.parse_args()
    if args.bin_dir:
        bin_dir = pathlib.Path(args.bin_dir)
    else:
        paired.build_release(TARGETS)
        bin_dir = pathlib.Path(paired.BUILD) / "bin"
    paired.MEASURE_CHILD = str(bin_dir / "measure_child")
    separated = quiet_environment()
    in_process = dict(separated, TEST_IN_PROCESS="1")
    print(paired.load_text())
    print()
    rows = [
        ("10,000 trivial cases", [bin_dir / "cases_runner_trivial"]),
        ("10,000 trivial cases, 1 worker", [bin_dir / "cases_runner_trivial", "--test-threads", "1"]),
        ("the golden suite", [bin_dir / "golden_yop"]),
        ("a one-case suite", [bin_dir / "cases_runner_one"]),
    ]
    for title, command in rows:
        a, b, ratios = paired.measure_pair(command, command, pairs=args.pairs, env=separated, second_env=in_process)
        paired.print_pair(f"{title}: separated / TEST_IN_PROCESS=1", "separated", "in process", a, b, ratios)
    a, b, ratios = paired.measure_pair([bin_dir / "cases_runner_one"], [bin_dir / "cases_gtest_one"],
                                       pairs=args.pairs, env=separated)
    paired.print_pair("a one-case suite: runner (separated) / GoogleTest", "runner", "GoogleTest", a, b, ratios)
    return 0


if __name__ == "__main__":
    sys.exit(main())
