#!/usr/bin/env python3
"""The golden suite's run against its floor: the same tool invocations started
bare (bench/spawn_floor.cpp), both as whole processes.

  python3 bench/golden_compare.py [--pairs N] [--workers N] [--no-build] [--no-trace]

Builds a Release tree in build-release (golden_yop, yop, measure_child,
spawn_floor), then runs the suite with N workers and the floor alternately
(bench/paired.py) and prints the medians, the paired ratio and each one's
peak memory. Last, one run of each under strace splits the time of the
threads that run cases into where it goes (see print_breakdown).

Building yop in build-release places a Release stand-in at the suite's
default tool path (target/debug/yop), which every build's suite then starts.
With --no-build, whatever stand-in lies there is measured: a sanitizer build's
would weigh on both sides alike and hide the difference.
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paired  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = paired.BUILD
TARGETS = ["golden_yop", "yop", "measure_child", "spawn_floor"]


def build():
    # Every build folder links its stand-in to the same default tool path, so
    # the file there may come from a Debug or sanitizer build that make deems
    # newer than the Release one; removed, it is linked afresh from build-release.
    tool = os.path.join(ROOT, "target", "debug", "yop")
    if os.path.exists(tool):
        os.remove(tool)
    paired.build_release(TARGETS)


def binary(name):
    return os.path.join(BUILD, "bin", name)


# ---------------------------------------------------------------------------
# Where the time goes, from one traced run.
#
# strace -f -ttt -T records every system call of the process and its children
# with its start and its duration. The process's own threads are followed
# through the clone calls that make threads; children it starts are left
# out, except that the call that starts one (posix_spawn's clone, which
# returns once the child has execed) counts as spawning. Each thread that
# runs cases is split from its first to its last system call:
#   spawn           pipes, descriptor moves, the clone that starts the child
#   home set-up     mkdir, creating and writing settings.json, random seeds
#   home removal    reading, unlinking and removing the home's directories
#   reading output  read/poll on the child's pipes (blocks while the child runs)
#   waiting         waitid/wait4 for the child's end
#   golden files    opening and reading files that are not pipes
#   threads         starting, joining and synchronising threads, stacks
#   other calls     every other system call
#   user space      the rest of the thread's life: its own computation, plus
#                   the tracer's overhead on every call
# Under strace every call is slower, so the absolute figures are inflated;
# the shares, and the golden run's figures against the floor's, are what to read.

LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
UNFINISHED = re.compile(r"^(\w+)\((.*) <unfinished \.\.\.>$")
RESUMED = re.compile(r"^<\.\.\. (\w+) resumed>(.*)$")
COMPLETE = re.compile(r"^(\w+)\((.*)\)\s+= (-?\d+|\?|0x[0-9a-f]+)(.*?)<(\d+\.\d+)>$")
RESUMED_TAIL = re.compile(r"^(.*)\)\s+= (-?\d+|\?|0x[0-9a-f]+)(.*?)<(\d+\.\d+)>$")

CATEGORIES = ["spawn", "home set-up", "home removal", "reading output", "waiting", "golden files",
              "threads", "other calls", "user space"]


def parse_trace(path):
    """Yields (pid, start, name, args, result, duration) per finished call."""
    pending = {}
    with open(path, errors="replace") as trace:
        for line in trace:
            match = LINE.match(line.rstrip("\n"))
            if not match:
                continue
            pid, start, rest = int(match[1]), float(match[2]), match[3]
            if (m := UNFINISHED.match(rest)):
                pending[pid] = (m[1], m[2], start)
                continue
            if (m := RESUMED.match(rest)):
                if pid not in pending:
                    continue
                name, head, start = pending.pop(pid)
                tail = RESUMED_TAIL.match(m[2])
                if not tail:
                    continue
                yield pid, start, name, head + tail[1], tail[2], float(tail[4])
                continue
            if (m := COMPLETE.match(rest)):
                yield pid, start, m[1], m[2], m[3], float(m[5])


def classify(name, args, fds, pipes):
    """The category of one call of one thread; `fds` maps its file descriptors
    to what they are ("pipe", "settings", "directory", "file")."""
    first = args.split(",", 1)[0].strip()
    if name in ("clone", "clone3", "vfork"):
        return "threads" if "CLONE_THREAD" in args else "spawn"
    if name in ("pipe2", "pipe", "fcntl", "dup2", "dup3"):
        return "spawn"
    if name in ("mkdir", "mkdirat", "getrandom"):
        return "home set-up"
    if name in ("unlink", "unlinkat", "rmdir", "getdents64", "fchmod", "fchmodat", "chmod"):
        return "home removal"
    if name in ("openat", "open"):
        if "O_CREAT" in args:
            return "home set-up"
        if "O_DIRECTORY" in args:
            return "home removal"
        return "golden files"
    if name in ("read", "write", "pread64", "readv", "writev"):
        kind = fds.get(first) or ("pipe" if first in pipes else None)
        return {"pipe": "reading output", "settings": "home set-up", "directory": "home removal",
                "file": "golden files"}.get(kind, "other calls")
    if name in ("poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait"):
        return "reading output"
    if name in ("wait4", "waitid", "waitpid"):
        return "waiting"
    if name in ("futex", "set_robust_list", "rseq", "mmap", "munmap", "mprotect", "madvise",
                "sched_yield", "prctl", "rt_sigprocmask", "set_tid_address"):
        return "threads"
    return "other calls"


def breakdown(trace_path):
    """Seconds per category summed over the case-running threads, the number of
    such threads, the number of system calls of the process's own threads by
    name, and the traced run's wall time."""
    calls = list(parse_trace(trace_path))
    if not calls:
        return None
    calls.sort(key=lambda call: call[1])
    main = calls[0][0]
    own = {main}
    parent = {}
    life = {}
    spent = collections.defaultdict(lambda: collections.Counter())
    counts = collections.Counter()
    fds = collections.defaultdict(dict)
    pipes = set()
    for pid, start, name, args, result, duration in calls:
        if pid not in own:
            continue
        counts[name] += 1
        if name in ("clone", "clone3") and "CLONE_THREAD" in args and result.isdigit():
            own.add(int(result))
            parent[int(result)] = pid
        first, last = life.get(pid, (start, start + duration))
        life[pid] = (min(first, start), max(last, start + duration))
        category = classify(name, args, fds[pid], pipes)
        spent[pid][category] += duration
        if name in ("pipe2", "pipe") and (m := re.search(r"\[(\d+), (\d+)\]", args)):
            pipes.update({m[1], m[2]})
        elif name == "fcntl" and "F_DUPFD" in args and result.isdigit():
            pipes.add(result)
        elif name in ("openat", "open") and result.isdigit():
            kind = "settings" if "O_CREAT" in args else "directory" if "O_DIRECTORY" in args else "file"
            for table in fds.values():
                table.pop(result, None)
            fds[pid][result] = kind
            pipes.discard(result)
    # Threads that start children or make homes run cases; the first thread
    # only drives them, unless it runs cases itself.
    workers = [pid for pid in own if spent[pid]["spawn"] > 0 or spent[pid]["home set-up"] > 0]
    workers = [pid for pid in workers if pid != main] or workers
    total = collections.Counter()
    for pid in workers:
        first, last = life[pid]
        in_calls = sum(spent[pid].values())
        total.update(spent[pid])
        total["user space"] += max(0.0, (last - first) - in_calls)
    # Threads that a case starts count with it: here they only read its tool's output.
    for pid in own - set(workers) - {main}:
        if parent.get(pid) not in workers:
            continue
        first, last = life[pid]
        total["reading output (helper threads)"] += last - first
    wall = calls[-1][1] + calls[-1][5] - calls[0][1]
    # The process's own start (loading, parsing, set-up) and end, outside every case.
    first_case = min((life[pid][0] for pid in workers), default=calls[0][1])
    last_case = max((life[pid][1] for pid in workers), default=calls[-1][1])
    edges = {"process start until the first case": first_case - calls[0][1],
             "after the last case until the end": calls[-1][1] + calls[-1][5] - last_case}
    return total, len(workers), len(own) - 1, counts, wall, edges


def trace(command, out_dir, label, env):
    path = os.path.join(out_dir, label + ".trace")
    with open(os.devnull, "w") as null:
        subprocess.run(["strace", "-f", "-ttt", "-T", "-qq", "-o", path, *command], check=True,
                       stdout=null, stderr=null, env=env)
    return breakdown(path)


LEGEND = """\
   How it is made: one run of each program under strace -f -ttt -T. The calls of
   the process's own threads are put into categories; a case thread's life, from
   its first to its last call, is split among them, and what its calls do not
   cover is "user space" (its own computation plus the tracer's overhead on each
   call). Children are left out, except the clone that starts one, which returns
   once the child has execed and counts as spawning. "reading output" blocks
   while the child runs, so it holds most of the tool's own run time; "waiting"
   is then only the reaping. Tracing slows every call: read the shares and the
   golden column against the floor column, not the absolute figures."""


def print_breakdown(results):
    print("== Where the time goes (one run each under strace -f)")
    print(LEGEND)
    print("   Time summed over the threads that run cases (2 at a time), in ms:")
    names = [name for name, _ in results]
    print(f"  {'':<34}" + "".join(f"{name:>16}" for name in names))
    categories = list(CATEGORIES) + ["reading output (helper threads)"]
    for category in categories:
        row = [result[0].get(category, 0.0) for _, result in results]
        if not any(row):
            continue
        sums = [sum(result[0].values()) for _, result in results]
        cells = "".join(f"{value * 1000:9.2f} ({value / total * 100:3.0f}%)" for value, total in zip(row, sums))
        print(f"  {category:<34}{cells}")
    print("   Wall time of the whole traced run, in ms:")
    for edge in results[0][1][5]:
        print(f"  {edge:<34}" + "".join(f"{result[5][edge] * 1000:16.2f}" for _, result in results))
    print(f"  {'traced wall time':<34}" + "".join(f"{result[4] * 1000:16.2f}" for _, result in results))
    print(f"  {'case threads / other threads':<34}"
          + "".join(f"{f'{result[1]} / {result[2] - result[1]}':>16}" for _, result in results))
    print("== System calls of the process's own threads (children excluded), one run each")
    interesting = ["clone3", "clone", "mmap", "munmap", "mprotect", "futex", "read", "poll", "ppoll",
                   "waitid", "wait4", "pipe2", "fcntl", "openat", "close", "mkdir", "unlinkat", "getdents64",
                   "newfstatat", "statx", "write"]
    print(f"  {'':<16}" + "".join(f"{name:>16}" for name in names))
    for call in interesting + ["(all)"]:
        row = [sum(result[3].values()) if call == "(all)" else result[3].get(call, 0) for _, result in results]
        if any(row):
            print(f"  {call:<16}" + "".join(f"{value:>16}" for value in row))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--no-build", action="store_true", help="use build-release as it is")
    parser.add_argument("--no-trace", action="store_true", help="skip the strace breakdown")
    options = parser.parse_args()

    if not options.no_build:
        build()
    paired.MEASURE_CHILD = binary("measure_child")
    env = dict(os.environ)
    for name in ("YOP_BINARY", "GOLDEN_UPDATE", "TEST_THREADS", "TEST_NOCAPTURE", "TEST_SHUFFLE"):
        env.pop(name, None)

    golden = [binary("golden_yop"), "--test-threads", str(options.workers)]
    floor = [binary("spawn_floor")]
    print(paired.load_text() + " (before)")
    a, b, ratios = paired.measure_pair(golden, floor, pairs=options.pairs, env=env)
    paired.print_pair(f"nine golden cases, {options.workers} workers, against the bare spawns",
                      "golden_yop", "spawn_floor (same invocations, posix_spawn)", a, b, ratios)
    print(paired.load_text() + " (after)")

    if options.no_trace:
        return
    if shutil.which("strace") is None:
        print("(strace not found: no breakdown)")
        return
    with tempfile.TemporaryDirectory() as out_dir:
        results = [("golden_yop", trace(golden, out_dir, "golden", env)),
                   ("spawn_floor", trace(floor, out_dir, "floor", env))]
    if any(result is None for _, result in results):
        print("(the traces held no calls: no breakdown)")
        return
    print_breakdown(results)


if __name__ == "__main__":
    main()
