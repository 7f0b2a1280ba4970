#!/usr/bin/env python3
"""Runs tools/format on small made-up repositories that use the project's .clang-format."""

import contextlib
import importlib.machinery
import importlib.util
import io
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
TOOLS = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("format_tool", os.path.join(TOOLS, "format"))
spec = importlib.util.spec_from_loader(loader.name, loader)
format_tool = importlib.util.module_from_spec(spec)
loader.exec_module(format_tool)

FORMATTED = "#include <string>\n\nint answer() { return 42; }\n"
UNFORMATTED = "int  answer( )\n{\n  return 42 ;\n}\n"
UNFORMATTED_AS_STYLED = "int answer() { return 42; }\n"


class FormatTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = self.directory.name
        shutil.copy(os.path.join(os.path.dirname(TOOLS), ".clang-format"), self.root)
        self.git("init", "-q")
        # The real tree's pins name files these repositories do not have.
        self.saved = format_tool.ROOT, format_tool.PINNED
        format_tool.ROOT = self.root
        format_tool.PINNED = set()

    def tearDown(self):
        format_tool.ROOT, format_tool.PINNED = self.saved
        self.directory.cleanup()

    def git(self, *arguments):
        subprocess.run(["git", *arguments], cwd=self.root, check=True)

    def write(self, relative, content, tracked=True):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as source:
            source.write(content)
        if tracked:
            self.git("add", relative)

    def read(self, relative):
        with open(os.path.join(self.root, relative), encoding="utf-8") as source:
            return source.read()

    def run_tool(self, *arguments):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = format_tool.main(list(arguments))
        return status, out.getvalue(), err.getvalue()

    def write_mixed_tree(self):
        self.write("kept.cpp", FORMATTED)
        self.write("runner/unformatted.hpp", UNFORMATTED)
        self.write("tests/also unformatted.cpp", UNFORMATTED)
        self.write("notes.txt", UNFORMATTED)  # not C++
        self.write("scratch.cpp", UNFORMATTED, tracked=False)  # not the project's

    def test_check_lists_each_tracked_cpp_file_that_differs_and_changes_nothing(self):
        self.write_mixed_tree()
        status, _, err = self.run_tool("--check")
        self.assertEqual(status, 1, err)
        listed = [line.strip() for line in err.splitlines()[1:]]
        self.assertEqual(sorted(listed), ["runner/unformatted.hpp", "tests/also unformatted.cpp"])
        self.assertEqual(self.read("runner/unformatted.hpp"), UNFORMATTED)

    def test_check_passes_on_a_formatted_tree(self):
        self.write("kept.cpp", FORMATTED)
        self.write("notes.txt", UNFORMATTED)
        self.assertEqual(self.run_tool("--check"), (0, "", ""))

    def test_formatting_rewrites_the_files_that_differ_and_then_the_check_passes(self):
        self.write_mixed_tree()
        status, out, err = self.run_tool()
        self.assertEqual(status, 0, err)
        self.assertEqual(sorted(out.splitlines()),
                         ["formatted runner/unformatted.hpp", "formatted tests/also unformatted.cpp"])
        self.assertEqual(self.read("runner/unformatted.hpp"), UNFORMATTED_AS_STYLED)
        self.assertEqual(self.read("kept.cpp"), FORMATTED)
        self.assertEqual(self.read("notes.txt"), UNFORMATTED)
        self.assertEqual(self.read("scratch.cpp"), UNFORMATTED)
        self.assertEqual(self.run_tool("--check")[0], 0)

    def test_pinned_files_are_neither_checked_nor_rewritten(self):
        self.write("pinned_suite.cpp", UNFORMATTED)
        format_tool.PINNED = {"pinned_suite.cpp"}
        self.assertEqual(self.run_tool("--check")[0], 0)
        self.assertEqual(self.run_tool()[0], 0)
        self.assertEqual(self.read("pinned_suite.cpp"), UNFORMATTED)

    def test_a_pin_that_names_no_tracked_file_is_an_error(self):
        self.write("kept.cpp", FORMATTED)
        format_tool.PINNED = {"moved_suite.cpp"}
        status, _, err = self.run_tool("--check")
        self.assertEqual(status, 2)
        self.assertIn("moved_suite.cpp", err)

    def test_another_clang_format_version_is_refused(self):
        self.write("runner/unformatted.hpp", UNFORMATTED)
        fake = os.path.join(self.root, "clang-format-other")
        with open(fake, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\necho 'Debian clang-format version 15.0.7'\n")
        os.chmod(fake, os.stat(fake).st_mode | stat.S_IXUSR)
        saved = os.environ.get("CLANG_FORMAT")
        os.environ["CLANG_FORMAT"] = fake
        try:
            status, _, err = self.run_tool()
        finally:
            if saved is None:
                del os.environ["CLANG_FORMAT"]
            else:
                os.environ["CLANG_FORMAT"] = saved
        self.assertEqual(status, 2)
        self.assertIn("is not clang-format 14", err)
        self.assertEqual(self.read("runner/unformatted.hpp"), UNFORMATTED)

    def test_case_and_benchmark_declarations_stay_on_their_line_however_long(self):
        # The runner records a declaration's position from the macro's line.
        declarations = [
            'RUNNER_CASE(a_case_whose_name_and_attributes_run_long, runner::should_panic("a required text that is '
            'long"), runner::CaseKind::Integration) {',
            "RUNNER_BENCH(a_benchmark_whose_name_runs_long_enough_with_its_attributes_to_pass_the_column_limit_of_the_style, "
            "runner::ignore()) {",
        ]
        content = "".join(f"{line}\n    work();\n}}\n\n" for line in declarations)
        self.write("declared_suite.cpp", content.rstrip("\n") + "\n")
        self.assertEqual(self.run_tool()[0], 0)
        formatted = self.read("declared_suite.cpp").splitlines()
        for line in declarations:
            self.assertGreater(len(line), 120)
            self.assertIn(line, formatted)

    def test_an_unknown_argument_is_refused(self):
        self.write("runner/unformatted.hpp", UNFORMATTED)
        self.assertEqual(self.run_tool("--fix")[0], 2)
        self.assertEqual(self.read("runner/unformatted.hpp"), UNFORMATTED)


if __name__ == "__main__":
    unittest.main()
