#!/usr/bin/env python3
"""The example rule of readme_examples.py, on small made-up READMEs and pages."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_examples  # noqa: E402


def blocks(text):
    return list(readme_examples.scan(io.StringIO(text)))


class ScanTest(unittest.TestCase):
    def test_blocks(self):
        # (why, Markdown, expected blocks as (kind, first line, text))
        table = [
            ("a cpp fence is an example, its text from the line after the fence",
             "intro\n```cpp\nint x;\n```\n", [("cpp", 3, "int x;\n")]),
            ("a fragment and other languages are only shown",
             "```cpp-fragment\nRUNNER_CASE(x) {}\n```\n```cmake\nadd_executable(x)\n```\n", []),
            ("an indented block is reported for the check, whatever it holds",
             "text\n\n    build/bin/suite --list\n\nmore\n", [("indented", 3, "    build/bin/suite --list\n\n")]),
            ("an indented copy of a file between markers is not",
             "<!-- a.cpp -->\n    #include <x>\n<!-- end of a.cpp -->\n", []),
            ("indented lines inside a fence belong to the fence",
             "```cpp\n    int y;\n```\n", [("cpp", 2, "    int y;\n")]),
        ]
        for why, text, expected in table:
            with self.subTest(why):
                self.assertEqual(blocks(text), expected)

    def test_an_unclosed_fence_is_an_error(self):
        with self.assertRaises(ValueError):
            blocks("```cpp\nint x;\n")


class CheckTest(unittest.TestCase):
    def check(self, text, pages=()):
        """Checks a README of the given text and pages given as (file name, text)."""
        with tempfile.TemporaryDirectory() as folder:
            def written(name, content):
                path = os.path.join(folder, name)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(content)
                return path
            readme = written("README.md", text)
            paths = [written(name, content) for name, content in pages]
            with contextlib.redirect_stdout(io.StringIO()) as said:
                status = readme_examples.check(readme, *paths)
        return status, said.getvalue()

    def test_rule(self):
        example = "```cpp\nint x;\n```\n"
        # (why, Markdown, expected status, text the report holds)
        table = [
            ("fenced examples and shell text pass", example + "\n    cmake --build build\n", 0, ""),
            ("an indented include is C++ left out of the build", example + "\n    #include \"runner/runner.hpp\"\n",
             1, "README.md:5: C++ in an indented block"),
            ("an indented case is too", example + "\n    RUNNER_CASE(x) {}\n", 1, "RUNNER_CASE(x) {}"),
            ("a runner call is too", example + "\n    runner::run_suite(a, b);\n", 1, "runner::run_suite"),
            ("a README without an example is refused", "just text\n", 1, "no ```cpp example"),
        ]
        for why, text, status, said in table:
            with self.subTest(why):
                actual_status, actual_said = self.check(text)
                self.assertEqual(actual_status, status, actual_said)
                self.assertIn(said, actual_said)

    def test_rule_over_pages(self):
        example = "```cpp\nint x;\n```\n"
        # (why, README, pages as (name, Markdown), expected status, text the report holds)
        table = [
            ("a page may hold no example", example, [("windows.md", "text\n\n    wine64 suite.exe\n")], 0, ""),
            ("a page's examples are fenced like the README's", example, [("suites.md", example)], 0, ""),
            ("C++ indented in a page is refused, named by the page and its line", example,
             [("suites.md", "text\n\n    RUNNER_CASE(y) {}\n")], 1, "suites.md:3: C++ in an indented block"),
            ("every page is checked, not only the first", example,
             [("a.md", "text\n"), ("b.md", "\n    #include <x>\n")], 1, "b.md:2:"),
            ("a page's examples do not stand in for the README's", "just text\n", [("suites.md", example)], 1,
             "README.md: no ```cpp example"),
        ]
        for why, readme, pages, status, said in table:
            with self.subTest(why):
                actual_status, actual_said = self.check(readme, pages)
                self.assertEqual(actual_status, status, actual_said)
                self.assertIn(said, actual_said)


class ExtractTest(unittest.TestCase):
    def test_writes_each_example_once_and_removes_stale_ones(self):
        with tempfile.TemporaryDirectory() as folder:
            readme = os.path.join(folder, "README.md")
            out_dir = os.path.join(folder, "examples")
            with open(readme, "w", encoding="utf-8") as out:
                out.write("# t\n```cpp\nint a;\n```\n```cpp\nint b;\n```\n")
            with contextlib.redirect_stdout(io.StringIO()):
                readme_examples.extract(readme, out_dir)
            self.assertEqual(sorted(os.listdir(out_dir)), ["example_3.cpp", "example_6.cpp"])
            with open(os.path.join(out_dir, "example_3.cpp"), encoding="utf-8") as source:
                self.assertEqual(source.read(),
                                 '#line 3 "%s"\nint a;\n' % os.path.abspath(readme).replace("\\", "/"))
            unchanged = os.path.join(out_dir, "example_3.cpp")
            os.utime(unchanged, (1, 1))
            with open(readme, "w", encoding="utf-8") as out:
                out.write("# t\n```cpp\nint a;\n```\n")
            with contextlib.redirect_stdout(io.StringIO()) as said:
                readme_examples.extract(readme, out_dir)
            self.assertEqual(os.listdir(out_dir), ["example_3.cpp"])
            self.assertEqual(os.stat(unchanged).st_mtime, 1, "an unchanged example is not rewritten")
            self.assertEqual(said.getvalue(), unchanged.replace("\\", "/") + "\n")


if __name__ == "__main__":
    unittest.main()
