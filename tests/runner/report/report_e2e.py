#!/usr/bin/env python3
"""Runs the awkward suite in one scenario and judges its report from outside.

The masked standard output and the exit status are compared with an expected
file (regenerated only with UPDATE_EXPECTED=1). Independently of that file,
every JSON line must parse with a strict JSON reader and keep its key order,
and a JUnit report must parse as XML.

With --schema-check the scenario's JUnit report is only validated against the
JUnit schema; when xmllint is not installed, the script exits with
SKIPPED_STATUS so that CTest shows the check as skipped, not passed. A missing
schema file is a failure: the schema is kept next to this script.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import xml.dom.minidom

UNSTABLE = ["-Z", "unstable-options"]
# Registered with CTest as the tests' SKIP_RETURN_CODE.
SKIPPED_STATUS = 77

# name -> (arguments, extra environment, format of the report); these run the
# awkward suite, the demo_ ones the demo suite.
SCENARIOS = {
    "json_run": (UNSTABLE + ["--format", "json", "--test-threads", "1"], {}, "json"),
    "json_show_output": (UNSTABLE + ["--format", "json", "--test-threads", "1", "--show-output"], {}, "json"),
    "json_timed": (UNSTABLE + ["--format", "json", "--test-threads", "1", "--ensure-time", "--bench", "--test"],
                   {"TEST_TIME_UNIT": "0,0"}, "json"),
    "json_shuffled": (UNSTABLE + ["--format", "json", "--test-threads", "1", "--shuffle-seed", "42", "passes",
                                  "fails_"], {}, "json"),
    "json_list": (UNSTABLE + ["--format", "json", "--list"], {}, "json"),
    "junit_run": (UNSTABLE + ["--format", "junit", "--test-threads", "1"], {}, "junit"),
    "junit_show_output": (UNSTABLE + ["--format", "junit", "--test-threads", "1", "--show-output"], {}, "junit"),
    "junit_timed": (UNSTABLE + ["--format", "junit", "--test-threads", "1", "--ensure-time", "--bench", "--test"],
                    {"TEST_TIME_UNIT": "0,0"}, "junit"),
    "demo_json": (UNSTABLE + ["--format", "json", "--test-threads", "1", "--bench", "--test"], {}, "json"),
    "demo_junit": (UNSTABLE + ["--format", "junit", "--test-threads", "1", "--bench", "--test"], {}, "junit"),
}

# The member order of each kind of JSON line; optional members may be missing.
JSON_SHAPES = {
    ("suite", "discovery"): (["type", "event"], set()),
    ("discovered",): (["type", "event", "name", "ignore", "ignore_message", "source_path", "start_line",
                       "start_col", "end_line", "end_col"], set()),
    ("suite", "completed"): (["type", "event", "tests", "benchmarks", "total", "ignored"], set()),
    ("suite", "started"): (["type", "event", "test_count", "shuffle_seed"], {"shuffle_seed"}),
    ("test", "started"): (["type", "event", "name"], set()),
    ("test", "timeout"): (["type", "event", "name"], set()),
    ("test", "result"): (["type", "name", "event", "exec_time", "stdout", "message", "reason"],
                         {"exec_time", "stdout", "message", "reason"}),
    ("bench",): (["type", "name", "median", "deviation", "mib_per_second"], {"mib_per_second"}),
    ("suite", "finished"): (["type", "event", "passed", "failed", "ignored", "measured", "filtered_out",
                             "exec_time"], {"exec_time"}),
}


def child_environment(extra):
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("TEST_") and key not in ("TERM", "NO_COLOR")}
    environment["TEST_ALLOW_UNSTABLE"] = "1"
    environment.update(extra)
    return environment


# Words put before the suite's path: the emulator that runs a cross-built suite.
emulator = []


def run_suite(suite, arguments, extra_environment):
    completed = subprocess.run(emulator + [suite] + arguments, stdin=subprocess.DEVNULL, capture_output=True,
                               env=child_environment(extra_environment), timeout=120)
    return completed.returncode, completed.stdout, completed.stderr


def mask(report):
    """Hides what varies from run to run: times, benchmark figures and thread ids."""
    report = re.sub(rb"\(\d+\) panicked at", b"(<tid>) panicked at", report)
    report = re.sub(rb'"(exec_time|median|deviation|mib_per_second)": [0-9.]+', rb'"\1": <masked>', report)
    report = re.sub(rb'time="(?!0")[^"]*"', b'time="<masked>"', report)
    # Windows builds name the project's source files with backslashes (doubled in JSON).
    report = re.sub(rb"\b(tests|runner)((\\+)[A-Za-z0-9_]+)+\.(cpp|hpp)\b",
                    lambda path: re.sub(rb"\\+", b"/", path.group(0)), report)
    return report


def shape_of(line_object):
    kind, event = line_object.get("type"), line_object.get("event")
    if event == "discovered":
        return ("discovered",)
    if kind == "bench":
        return ("bench",)
    if kind == "test" and event in ("ok", "failed", "ignored"):
        return ("test", "result")
    if kind == "suite" and event in ("ok", "failed"):
        return ("suite", "finished")
    return (kind, event)


def reject_constant(name):
    raise ValueError("not JSON: " + name)


def check_json_lines(report):
    problems = []
    if not report.endswith(b"\n"):
        problems.append("the stream does not end with a line feed")
    for number, raw in enumerate(report.split(b"\n")[:-1], 1):
        try:
            text = raw.decode("utf-8")  # strict: a JSON text must be UTF-8
            pairs = json.loads(text, object_pairs_hook=lambda items: items, parse_constant=reject_constant)
        except (UnicodeDecodeError, ValueError) as error:
            problems.append(f"line {number} does not parse: {error}: {raw!r}")
            continue
        keys = [key for key, _ in pairs]
        if len(set(keys)) != len(keys):
            problems.append(f"line {number} repeats a key: {keys}")
        shape = shape_of(dict(pairs))
        if shape not in JSON_SHAPES:
            problems.append(f"line {number} is of no known kind: {text}")
            continue
        order, optional = JSON_SHAPES[shape]
        expected = [key for key in order if key in keys or key not in optional]
        if keys != expected:
            problems.append(f"line {number} has the keys {keys}, expected {expected}")
        if any(isinstance(value, (dict, list)) for _, value in pairs):
            problems.append(f"line {number} nests a value")
    return problems


def check_junit(report):
    problems = []
    if report.count(b"\n") != 1 or not report.endswith(b"\n"):
        problems.append("the document is not exactly one line")
    try:
        xml.dom.minidom.parseString(report)
    except Exception as error:  # the parser raises several kinds
        problems.append(f"the document does not parse as XML: {error}")
    return problems


def schema_problems(report, schema):
    """None when xmllint is not installed, else the list of problems."""
    if not os.path.isfile(schema):
        return [f"no schema file {schema!r}"]
    if not shutil.which("xmllint"):
        return None
    checked = subprocess.run(["xmllint", "--noout", "--schema", schema, "-"], input=report, capture_output=True)
    if checked.returncode != 0:
        return ["xmllint rejects the document: " + checked.stderr.decode("utf-8", "replace")]
    return []


def compare_with_expected(path, status, report):
    actual = b"exit status: %d\n" % status + mask(report)
    if os.environ.get("UPDATE_EXPECTED") == "1":
        with open(path, "wb") as expected_file:
            expected_file.write(actual)
        return []
    try:
        with open(path, "rb") as expected_file:
            expected = expected_file.read()
    except FileNotFoundError:
        return [f"no expected file {path}; run with UPDATE_EXPECTED=1 to create it"]
    if actual == expected:
        return []
    actual_lines, expected_lines = actual.split(b"\n"), expected.split(b"\n")
    for number, (got, wanted) in enumerate(zip(actual_lines, expected_lines), 1):
        if got != wanted:
            return [f"{path} differs at line {number}:\n  expected {wanted!r}\n  actual   {got!r}"]
    return [f"{path} differs in length: expected {len(expected_lines)} lines, got {len(actual_lines)}"]


def check_listing_formats(suite):
    """A JUnit listing is the pretty listing, byte for byte."""
    pretty = run_suite(suite, UNSTABLE + ["--format", "pretty", "--list"], {})
    junit = run_suite(suite, UNSTABLE + ["--format", "junit", "--list"], {})
    problems = []
    if junit != pretty:
        problems.append(f"--format junit --list gives {junit!r}\nbut --format pretty --list gives {pretty!r}")
    if pretty[0] != 0 or not pretty[1]:
        problems.append(f"the pretty listing failed or is empty: {pretty!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--suite", required=True, help="the awkward suite")
    parser.add_argument("--demo-suite", required=True)
    parser.add_argument("--expected-dir", required=True)
    parser.add_argument("--schema", default="")
    parser.add_argument("--schema-check", action="store_true",
                        help="only validate the scenario's JUnit report against --schema")
    parser.add_argument("--emulator", default="",
                        help="the command, its words separated by '|', that runs the suites (wine)")
    parser.add_argument("scenario", choices=sorted(SCENARIOS) + ["junit_list_is_pretty"])
    options = parser.parse_args()
    emulator.extend(word for word in options.emulator.split("|") if word)

    suite = options.demo_suite if options.scenario.startswith("demo_") else options.suite
    if options.schema_check:
        arguments, environment, report_format = SCENARIOS[options.scenario]
        if report_format != "junit":
            parser.error(f"{options.scenario} does not report JUnit")
        problems = schema_problems(run_suite(suite, arguments, environment)[1], options.schema)
        if problems is None:
            print("SKIPPED: xmllint is not installed", file=sys.stderr)
            return SKIPPED_STATUS
    elif options.scenario == "junit_list_is_pretty":
        problems = check_listing_formats(options.suite)
    else:
        arguments, environment, report_format = SCENARIOS[options.scenario]
        status, report, errors = run_suite(suite, arguments, environment)
        problems = []
        if errors:
            problems.append(f"standard error is not empty: {errors!r}")
        if report_format == "json":
            problems += check_json_lines(report)
        else:
            problems += check_junit(report)
        problems += compare_with_expected(os.path.join(options.expected_dir, options.scenario + ".out"),
                                          status, report)

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
