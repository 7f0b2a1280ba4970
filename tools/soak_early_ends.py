#!/usr/bin/env python3
"""Soak of the worker processes: runs early_end_cases_suite many times with a
random choice of its cases (crashes, aborts, exits, kills, a hang under
TEST_CASE_TIMEOUT, passing cases with homes and tools), a random worker count
and, now and then, SIGKILL sent from outside to the worker while it runs.
Every run must report every selected case exactly once, end with 101 exactly
when it reports a failure, and leave no home and no tool behind.

    tools/soak_early_ends.py build/bin/early_end_cases_suite [--runs 500] [--parallel 4]
"""

import argparse
import concurrent.futures
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "tests", "runner", "platform", "early_end_tool")

GOOD = ["a_passes_with_a_home", "c_passes_with_a_home", "k_passes_plainly"]
BAD = ["b_dereferences_null", "d_aborts", "e_throws_from_a_destructor", "f_overflows_its_stack",
       "g_underscore_exit", "h_exit_from_a_detached_thread", "i_kills_its_own_process", "j_never_returns",
       "l_fails_plainly"]


def children_of(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as listed:
                found += [int(word) for word in listed.read().split()]
    except OSError:
        pass
    return found


def processes_with(word):
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as cmdline:
                if word in cmdline.read().replace(b"\0", b" "):
                    found.append(int(name))
        except OSError:
            pass
    return found


def one_run(suite, index, seed):
    rng = random.Random(seed)
    chosen = sorted(set(rng.sample(GOOD + BAD, rng.randint(1, 6))))
    workers = rng.randint(1, 4)
    kill_after = rng.uniform(0.0, 0.3) if rng.random() < 0.2 else None
    hold = f"{4000 + index % 900}.{seed % 1000}"
    with tempfile.TemporaryDirectory(prefix="soak-") as temp:
        env = dict(os.environ, TMPDIR=temp, TEST_CASE_TIMEOUT="1", EARLY_END_TOOL=TOOL, EARLY_END_HOLD=hold,
                   TEST_ALLOW_UNSTABLE="1")
        env.pop("TEST_IN_PROCESS", None)
        args = [suite, "--test-threads", str(workers), "-Z", "unstable-options", "--format", "json", "--exact"]
        process = subprocess.Popen(args + chosen, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if kill_after is not None:
            time.sleep(kill_after)
            for child in children_of(process.pid):
                try:
                    os.kill(child, signal.SIGKILL)
                except OSError:
                    pass
        out, err = process.communicate(timeout=120)
        problems = []
        results = {}
        failed = 0
        for line in out.decode().splitlines():
            event = json.loads(line)
            if event.get("type") == "test" and event.get("event") != "started":
                results[event["name"]] = results.get(event["name"], 0) + 1
                failed += event["event"] == "failed"
        if sorted(results) != chosen or any(count != 1 for count in results.values()):
            problems.append(f"reported {results}, chose {chosen}")
        if any(name in BAD for name in chosen) and failed == 0:
            problems.append("no failure reported")
        if process.returncode != (101 if failed else 0):
            problems.append(f"status {process.returncode} with {failed} failed")
        for entry in os.listdir(temp):
            path = os.path.join(temp, entry)
            if not os.path.isdir(path) or os.listdir(path):
                problems.append(f"left {entry}")
        left = processes_with(f"sleep {hold}".encode())
        if left:
            problems.append(f"tools left running: {left}")
            for pid in left:
                os.kill(pid, signal.SIGKILL)
        empty_homes = len(os.listdir(temp))
        return problems, empty_homes, kill_after is not None, err.decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite")
    parser.add_argument("--runs", type=int, default=500)
    parser.add_argument("--parallel", type=int, default=4)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    options = parser.parse_args()
    print(f"seed {options.seed}")
    bad_runs = 0
    kills = 0
    empty = 0
    with concurrent.futures.ThreadPoolExecutor(options.parallel) as pool:
        futures = [pool.submit(one_run, options.suite, i, options.seed + i) for i in range(options.runs)]
        for i, future in enumerate(futures):
            problems, empty_homes, killed, err = future.result()
            kills += killed
            empty += empty_homes
            if problems:
                bad_runs += 1
                print(f"run {i}: " + "; ".join(problems) + ("\n" + err if err else ""))
    print(f"{options.runs} runs, {kills} with a kill from outside, {bad_runs} wrong, "
          f"{empty} empty unregistered homes left")
    return 1 if bad_runs else 0


if __name__ == "__main__":
    sys.exit(main())
