"""Paired whole-process measurements: two commands run alternately (A B A B ...)
so that whatever else the machine does weighs on both alike.

Each run is timed from outside by `measure_child` (built beside the
benchmarks), which also reads the child's peak resident memory.
"""

import os
import statistics
import subprocess
from dataclasses import dataclass, field

BUILD = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build-release")


def build_release(targets):
    """Configures the Release build the comparisons measure, in build-release,
    without the project's own tests, and builds `targets` there."""
    root = os.path.dirname(BUILD)
    subprocess.run(["cmake", "-S", root, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DRUNNER_BUILD_TESTS=OFF", "-DRUNNER_BUILD_BENCHMARKS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", "2", "--target", *targets],
                   check=True, stdout=subprocess.DEVNULL)


@dataclass
class Runs:
    """Wall times in seconds and peak resident sizes in KiB, one per run."""
    seconds: list = field(default_factory=list)
    peak_kib: list = field(default_factory=list)

    def median_seconds(self):
        return statistics.median(self.seconds)

    def peak_mib(self):
        return max(self.peak_kib) / 1024


MEASURE_CHILD = None  # path of the measure_child program; set by the script


def run_once(command, cwd=None, env=None):
    """Runs `command` with its output discarded; returns (seconds, peak KiB).
    A command that does not end with status 0 is an error: a benchmark of a
    broken run measures nothing."""
    finished = subprocess.run([MEASURE_CHILD, *map(str, command)], cwd=cwd, env=env,
                              stdout=subprocess.PIPE, text=True)
    if finished.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, command))} ended with {finished.returncode}")
    seconds, peak_kib = finished.stdout.split()
    return float(seconds), int(peak_kib)


def alternate(first, second, run, pairs=30, warmup=2):
    """Calls `run` on the two commands alternately (first, second, first, ...)
    `pairs` times after `warmup` unmeasured pairs; returns the two lists of
    what `run` answered, in run order, so that result i of each is pair i."""
    for _ in range(warmup):
        run(first)
        run(second)
    a, b = [], []
    for _ in range(pairs):
        a.append(run(first))
        b.append(run(second))
    return a, b


def measure_pair(first, second, pairs=30, warmup=2, cwd=None, env=None, second_env=None):
    """Runs the two commands alternately `pairs` times after `warmup` unmeasured
    pairs; returns (Runs of first, Runs of second, per-pair ratios first/second).
    `second_env`, when given, is the second command's environment instead of `env`."""
    # Each command goes with its environment: the two may be one command run two ways.
    first_runs, second_runs = alternate((first, env), (second, second_env if second_env is not None else env),
                                        lambda pair: run_once(pair[0], cwd, pair[1]), pairs, warmup)
    a, b = Runs(), Runs()
    for runs, results in ((a, first_runs), (b, second_runs)):
        for seconds, kib in results:
            runs.seconds.append(seconds)
            runs.peak_kib.append(kib)
    ratios = [x / y for x, y in zip(a.seconds, b.seconds)]
    return a, b, ratios


def print_pair(title, first_name, second_name, a, b, ratios, per_item=None):
    """Prints the medians, the median of the paired ratios and the peaks.
    `per_item` divides the medians (e.g. the number of cases) for a per-case figure."""
    def time_text(runs):
        median = runs.median_seconds()
        text = f"{median * 1000:9.1f} ms"
        if per_item:
            text += f" ({median / per_item * 1e6:6.1f} µs each)"
        return text

    print(f"== {title}")
    print(f"  {first_name:<44} {time_text(a)}   peak {a.peak_mib():6.1f} MiB")
    print(f"  {second_name:<44} {time_text(b)}   peak {b.peak_mib():6.1f} MiB")
    print(f"  paired ratio (median of {len(ratios)}): {statistics.median(ratios):.3f}"
          f"   (spread {min(ratios):.3f} .. {max(ratios):.3f})")


def load_text():
    """The machine's load averages, printed beside the figures they weigh on."""
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f} {five:.2f} {fifteen:.2f} on {os.cpu_count()} cores"
