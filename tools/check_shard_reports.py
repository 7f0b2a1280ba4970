#!/usr/bin/env python3
"""Checks that the shards of one Bazel test run each case of a suite once.

    check_shard_reports.py CASE_LIST TESTLOGS SHARDS

CASE_LIST holds the suite's --list output ("name: test" lines). TESTLOGS is
the test's folder below bazel-testlogs: with one shard it holds test.xml, with
SHARDS of them shard_K_of_SHARDS/test.xml for K from 1. Together the reports
must hold each listed case exactly once, and every case in them must have
passed. Prints one line per problem and ends with status 1 when there is any.
"""

import collections
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # keep the source tree clean


def listed_cases(text):
    """The names of the cases (not benchmarks) in the suite's --list output."""
    names = []
    for line in text.splitlines():
        name, separator, kind = line.rpartition(": ")
        if separator and kind == "test":
            names.append(name)
    return names


def report_paths(testlogs, shards):
    if shards == 1:
        return [os.path.join(testlogs, "test.xml")]
    return [os.path.join(testlogs, "shard_%d_of_%d" % (index, shards), "test.xml")
            for index in range(1, shards + 1)]


def problems(case_names, testlogs, shards):
    """The problems found, each as one line of text; none when all is well."""
    found = []
    runs = collections.defaultdict(list)  # case name -> the reports that ran it
    for path in report_paths(testlogs, shards):
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError) as error:
            found.append("%s: no readable report (%s)" % (path, error))
            continue
        for case in root.iter("testcase"):
            name = case.get("name", "")
            runs[name].append(path)
            for child in case:
                if child.tag in ("failure", "error", "skipped"):
                    found.append("%s: case %s did not pass (%s)" % (path, name, child.tag))
    expected = set(case_names)
    for name in case_names:
        if not runs.get(name):
            found.append("case %s is in no shard's report" % name)
    for name, paths in sorted(runs.items()):
        if name not in expected:
            found.append("%s: case %s is not one of the suite's cases" % (paths[0], name))
        elif len(paths) > 1:
            found.append("case %s ran %d times: %s" % (name, len(paths), ", ".join(paths)))
    return found


def main(arguments):
    if len(arguments) != 3 or not arguments[2].isdigit() or int(arguments[2]) < 1:
        print("usage: check_shard_reports.py CASE_LIST TESTLOGS SHARDS", file=sys.stderr)
        return 2
    with open(arguments[0], encoding="utf-8") as listing:
        case_names = listed_cases(listing.read())
    shards = int(arguments[2])
    if not case_names:
        print("error: %s lists no cases" % arguments[0], file=sys.stderr)
        return 1
    found = problems(case_names, arguments[1], shards)
    for line in found:
        print("error: " + line, file=sys.stderr)
    if found:
        return 1
    print("%d shard(s): each of the %d cases ran once and passed" % (shards, len(case_names)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
