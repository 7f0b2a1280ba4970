"""A --coverage build of a suite whose case fails writes its coverage data,
with its cases in a worker process (the default) and in the run's own
process (TEST_IN_PROCESS=1).

Usage: coverage_data_test.py SUITE

The data goes under a fresh directory (GCOV_PREFIX), so runs of this test
never see each other's files.
"""

import os
import pathlib
import subprocess
import sys
import tempfile


def check(suite: str, mode: dict) -> int:
    with tempfile.TemporaryDirectory() as prefix:
        environment = {k: v for k, v in os.environ.items() if not k.startswith("TEST_")}
        environment.update(mode)
        environment["GCOV_PREFIX"] = prefix
        run = subprocess.run([suite, "--test-threads", "1"], env=environment, capture_output=True, text=True,
                             check=False)
        if run.returncode != 101:
            print(f"{mode}: status {run.returncode}, expected 101\n{run.stdout}{run.stderr}")
            return 1
        if "test result: FAILED. 1 passed; 1 failed" not in run.stdout:
            print(f"{mode}: unexpected report:\n{run.stdout}")
            return 1
        written = [p for p in pathlib.Path(prefix).rglob("*") if p.suffix == ".gcda" and p.stat().st_size > 0]
        if not written:
            print(f"{mode}: no coverage data was written under {prefix}")
            return 1
        print("\n".join(str(p.relative_to(prefix)) for p in written))
    return 0


def main() -> int:
    suite = sys.argv[1]
    return max(check(suite, {}), check(suite, {"TEST_IN_PROCESS": "1"}))


if __name__ == "__main__":
    sys.exit(main())
