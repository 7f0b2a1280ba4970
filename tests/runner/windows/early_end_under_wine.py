#!/usr/bin/env python3
"""Ends a run of the golden suite, under wine, while both of its cases run a
slow tool (slow_tool.exe), by fail-fast or by an interrupting signal, and then
checks that no tool process, no descendant of one and no home is left; or
kills it (SIGKILL, which no code of it sees), and then checks that no tool
process and no descendant is left (the homes stay, and are removed here).

  early_end_under_wine.py WINE SUITE SLOW_TOOL fail-fast|interrupt|kill

The tools note their process ids and homes in a folder of this test's own;
the slow tool itself then checks, under wine, that all of them are gone.
Every wait is bounded.
"""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

START_LIMIT = 60
END_LIMIT = 60
TWO_CASES = ["--test-threads", "2", "--exact", "golden_list_empty", "golden_setup"]


def windows_form(path):
    # Wine maps the root folder to the Z: drive.
    return "Z:" + str(path).replace("/", "\\")


def started(notes, kind):
    return [entry for entry in notes.iterdir() if entry.name.startswith(kind + ".")]


def main():
    wine, suite, slow_tool, scenario = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as folder:
        notes = pathlib.Path(folder)
        env = dict(os.environ, WINEDEBUG="-all", YOP_BINARY=windows_form(slow_tool),
                   SLOW_TOOL_DIR=windows_form(notes), TEST_ALLOW_UNSTABLE="1")
        arguments = list(TWO_CASES)
        if scenario == "fail-fast":
            # golden_list_empty's tool answers 3 once both tools have started;
            # golden_setup's keeps running and is abandoned.
            env.update(SLOW_TOOL_QUICK="list", SLOW_TOOL_STARTED="2")
            arguments = ["-Z", "unstable-options", "--fail-fast"] + arguments
            expected_status = 101
        elif scenario == "interrupt":
            expected_status = 128 + signal.SIGINT
        elif scenario == "kill":
            expected_status = -signal.SIGKILL
        else:
            sys.exit("unknown scenario " + scenario)

        suite_process = subprocess.Popen([wine, suite] + arguments, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            if scenario in ("interrupt", "kill"):
                deadline = time.monotonic() + START_LIMIT
                while len(started(notes, "started")) < 2 and suite_process.poll() is None:
                    if time.monotonic() >= deadline:
                        sys.exit("the tools did not start")
                    time.sleep(0.01)
                # SIGINT as a signal to the process: wine hands it to the console handler as Ctrl+C.
                suite_process.send_signal(signal.SIGINT if scenario == "interrupt" else signal.SIGKILL)
            out, err = suite_process.communicate(timeout=END_LIMIT)
        except subprocess.TimeoutExpired:
            suite_process.kill()
            out, err = suite_process.communicate()
            sys.exit("the suite did not end\n" + out.decode(errors="replace") + err.decode(errors="replace"))

        failures = []
        if suite_process.returncode != expected_status:
            failures.append(f"status {suite_process.returncode}, expected {expected_status}")
        tools = len(started(notes, "started"))
        descendants = len(started(notes, "descendant"))
        if tools != 2:
            failures.append(f"{tools} tools started, expected 2")
        # Each tool that was left running started one descendant first.
        expected_descendants = 1 if scenario == "fail-fast" else 2
        if descendants != expected_descendants:
            failures.append(f"{descendants} descendants of tools started, expected {expected_descendants}")

        check_mode = "--check-ended-and-remove-homes" if scenario == "kill" else "--check-ended"
        check = subprocess.run([wine, slow_tool, check_mode, windows_form(notes)], stdin=subprocess.DEVNULL,
                               capture_output=True, env=dict(os.environ, WINEDEBUG="-all"), timeout=END_LIMIT)
        checked = check.stdout.decode(errors="replace")
        print(checked, end="")
        if check.returncode != 0:
            failures.append("left behind:\n" + checked)
        if failures:
            print("\n".join(failures))
            print("suite output:\n" + out.decode(errors="replace") + err.decode(errors="replace"))
            sys.exit(1)
        print(f"{scenario}: status {suite_process.returncode}, {tools} tools and {descendants} descendants ended")


if __name__ == "__main__":
    main()
