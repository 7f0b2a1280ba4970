#!/usr/bin/env python3
"""Runs the stream side-effects suite the ways a user would and compares what
reaches the console, byte for byte, with the expected files beside this script.

    check_stream_side_effects.py SUITE [--regenerate]   (or UPDATE_EXPECTED=1)

Captured, with --show-output and uncaptured; through a pipe and into a file.
Then two cases at once, one holding descriptor 1 on a pipe while the other
is reported, and 200 forks while sibling threads print.
"""

import difflib
import os
import re
import subprocess
import sys
import tempfile

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")


def mask_varying(text):
    text = re.sub(r"finished in [0-9.]+s", "finished in T", text)
    text = re.sub(r"' \(\d+\) panicked at", "' (TID) panicked at", text)
    # The sibling threads print for as long as the forks take.
    text = re.sub(r"(sibling\n)+", "sibling (repeated)\n", text)
    return text


def run(suite, arguments, into_file, extra_env=None, timeout=120):
    env = dict(os.environ)
    env.pop("TEST_NOCAPTURE", None)
    env.update(extra_env or {})
    with tempfile.TemporaryDirectory() as folder:
        env["TMPDIR"] = folder
        out_path = os.path.join(folder, "stdout")
        with open(out_path, "wb") as out_file:
            completed = subprocess.run(
                [suite] + arguments,
                stdout=out_file if into_file else subprocess.PIPE,
                stderr=subprocess.PIPE,
                stdin=subprocess.DEVNULL,
                env=env,
                timeout=timeout,
            )
        out = open(out_path, "rb").read() if into_file else completed.stdout
        left_behind = sorted(name for name in os.listdir(folder) if name != "stdout")
    return completed.returncode, out.decode("utf-8"), completed.stderr.decode("utf-8"), left_behind


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def compare(text, name, regenerate):
    path = os.path.join(EXPECTED, name)
    if regenerate:
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write(text)
        return
    with open(path, encoding="utf-8", newline="") as file:
        expected = file.read()
    if text != expected:
        diff = difflib.unified_diff(expected.splitlines(keepends=True), text.splitlines(keepends=True),
                                    f"expected/{name}", "got")
        failures.append(f"{name} differs (UPDATE_EXPECTED=1 rewrites it):\n{''.join(diff)}")


def main():
    suite = sys.argv[1]
    regenerate = "--regenerate" in sys.argv[2:] or os.environ.get("UPDATE_EXPECTED") == "1"

    scenarios = [
        ("captured", ["--test-threads", "1"]),
        ("show_output", ["--test-threads", "1", "--show-output"]),
        ("uncaptured", ["--test-threads", "1", "--no-capture", "--skip", "i_fork"]),
    ]
    for name, arguments in scenarios:
        for into_file in (False, True):
            status, out, err, left = run(suite, arguments, into_file)
            where = f"{name} {'into a file' if into_file else 'through a pipe'}"
            check(status == 101, f"{where}: status {status}, expected 101")
            check(left == [], f"{where}: left behind {left}")
            compare(mask_varying(out), f"stream_side_effects_{name}.txt", regenerate and not into_file)
            compare(mask_varying(err), f"stream_side_effects_{name}.stderr.txt", regenerate and not into_file)

    # Two cases at once: the report line of the one must not reach the pipe
    # that the other holds on descriptor 1 (the case asserts that itself).
    status, out, err, _ = run(suite, ["--test-threads", "2", "--exact", "j_partner_of_the_redirection",
                                      "k_redirected_while_another_case_reports"], False)
    check(status == 0, f"redirect pair: status {status}\n{out}{err}")
    for line in ("test j_partner_of_the_redirection ... ok\n", "test k_redirected_while_another_case_reports ... ok\n"):
        check(line in out, f"redirect pair: no line {line!r} in\n{out}")
    check("partner" not in out.replace("j_partner", ""), f"redirect pair: the partner's captured line leaked\n{out}")

    # Many forks while siblings print: no child hangs on a lock its parent
    # held, and every child's lines reach the console.
    status, out, err, _ = run(suite, ["--exact", "i_fork_while_siblings_print"], False, {"FORK_COUNT": "200"})
    check(status == 0, f"200 forks: status {status}\n{err}")
    check(out.count("[child printf]\n") == 200, "200 forks: child printf lines missing")
    check(out.count("[child std::cout]\n") == 200, "200 forks: child std::cout lines missing")
    check(err.count("[child stderr]\n") == 200, "200 forks: child stderr lines missing")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
