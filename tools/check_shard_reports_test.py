#!/usr/bin/env python3
"""Runs the shard report check on small made-up test log folders."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_shard_reports  # noqa: E402

LISTING = "alpha: test\nbeta: test\ngamma: test\nspeed: bench\n"
CASES = ["alpha", "beta", "gamma"]


def report(*cases):
    """A JUnit document; a case given as (name, child) has that child element."""
    elements = []
    for case in cases:
        name, child = case if isinstance(case, tuple) else (case, "")
        elements.append('<testcase classname="integration" name="%s" time="0">%s</testcase>' % (name, child))
    return ('<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test">%s'
            "</testsuite></testsuites>" % "".join(elements))


class CheckShardReportsTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.testlogs = self.directory.name

    def tearDown(self):
        self.directory.cleanup()

    def write(self, relative, text):
        path = os.path.join(self.testlogs, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)

    def write_shards(self, *reports):
        for index, text in enumerate(reports, start=1):
            self.write("shard_%d_of_%d/test.xml" % (index, len(reports)), text)

    def test_the_listing_names_cases_but_not_benchmarks(self):
        self.assertEqual(check_shard_reports.listed_cases(LISTING), CASES)

    def test_one_shard_that_ran_every_case(self):
        self.write("test.xml", report(*CASES))
        self.assertEqual(check_shard_reports.problems(CASES, self.testlogs, 1), [])

    def test_shards_that_share_the_cases_out(self):
        self.write_shards(report("alpha", "gamma"), report(), report("beta"))
        self.assertEqual(check_shard_reports.problems(CASES, self.testlogs, 3), [])

    def test_each_fault_of_the_reports_is_named(self):
        shard_1 = os.path.join(self.testlogs, "shard_1_of_2", "test.xml")
        shard_2 = os.path.join(self.testlogs, "shard_2_of_2", "test.xml")
        table = [
            ("a case in two shards", [report("alpha", "beta"), report("beta", "gamma")],
             ["case beta ran 2 times: %s, %s" % (shard_1, shard_2)]),
            ("a case in none", [report("alpha"), report("gamma")], ["case beta is in no shard's report"]),
            ("a failed case", [report("alpha", ("beta", '<failure type="assert"/>')), report("gamma")],
             ["%s: case beta did not pass (failure)" % shard_1]),
            ("a skipped case", [report("alpha", "beta"), report(("gamma", "<skipped/>"))],
             ["%s: case gamma did not pass (skipped)" % shard_2]),
            # What Bazel writes for a test that writes no report of its own.
            ("a report of the whole shard", [report(*CASES), report("tests/suite_shard_2/2")],
             ["%s: case tests/suite_shard_2/2 is not one of the suite's cases" % shard_2]),
        ]
        for title, reports, expected in table:
            with self.subTest(title):
                self.write_shards(*reports)
                self.assertEqual(check_shard_reports.problems(CASES, self.testlogs, 2), expected)

    def test_a_missing_or_broken_report_is_named(self):
        self.write("shard_1_of_2/test.xml", "<testsuites><testsuite>")
        found = check_shard_reports.problems(CASES, self.testlogs, 2)
        self.assertTrue(found[0].startswith(os.path.join(self.testlogs, "shard_1_of_2", "test.xml") +
                                            ": no readable report"), found)
        self.assertTrue(found[1].startswith(os.path.join(self.testlogs, "shard_2_of_2", "test.xml") +
                                            ": no readable report"), found)
        self.assertEqual(found[2:], ["case %s is in no shard's report" % name for name in CASES])

    def test_the_status_and_the_lines_of_a_whole_check(self):
        listing = os.path.join(self.testlogs, "cases.txt")
        self.write("cases.txt", LISTING)
        self.write_shards(report("alpha", "beta"), report("gamma"))
        for shards, status, out, err in [
                (2, 0, "2 shard(s): each of the 3 cases ran once and passed\n", ""),
                (1, 1, "", "error: %s: no readable report" % os.path.join(self.testlogs, "test.xml"))]:
            with self.subTest(shards=shards):
                stdout, stderr = io.StringIO(), io.StringIO()
                with redirect_stdout(stdout), redirect_stderr(stderr):
                    result = check_shard_reports.main([listing, self.testlogs, str(shards)])
                self.assertEqual(result, status)
                self.assertEqual(stdout.getvalue(), out)
                self.assertTrue(stderr.getvalue().startswith(err), stderr.getvalue())


if __name__ == "__main__":
    unittest.main()
