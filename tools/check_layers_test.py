#!/usr/bin/env python3
"""Runs the layering check on small made-up runner folders."""

import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.runner_dir = self.directory.name
        # The tolerated list belongs to the real tree; these trees start without one.
        self.saved_tolerated = check_layers.TOLERATED
        check_layers.TOLERATED = set()

    def tearDown(self):
        check_layers.TOLERATED = self.saved_tolerated
        self.directory.cleanup()

    def write(self, relative, *includes):
        path = os.path.join(self.runner_dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as source:
            source.write("#pragma once\n\n")
            for included in includes:
                source.write(f'#include "{included}"\n')

    def run_check(self):
        out = io.StringIO()
        problems = check_layers.check(self.runner_dir, out)
        return problems, out.getvalue()

    def test_downward_and_same_folder_includes_pass(self):
        self.write("vocabulary/result.hpp")
        self.write("platform/thread.hpp", "runner/vocabulary/result.hpp")
        self.write("engine/driver.hpp", "runner/platform/thread.hpp", "runner/engine/other.hpp")
        self.write("terminal/terminal.hpp", "runner/platform/thread.hpp")
        self.write("engine/listing.cpp", "runner/terminal/terminal.hpp")
        self.write("report/pretty.hpp", "runner/terminal/terminal.hpp", "runner/cli/options.hpp")
        self.write("run_suite.cpp", "runner/run_suite.hpp", "runner/report/pretty.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 0, text)

    def test_an_upward_include_is_named_with_file_and_line(self):
        self.write("platform/thread.hpp", "runner/vocabulary/result.hpp", "runner/engine/driver.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 1, text)
        self.assertIn(os.path.join(self.runner_dir, "platform/thread.hpp") + ":4: platform includes "
                      "runner/engine/driver.hpp, which is in the higher layer engine", text)

    def test_the_terminal_folder_sits_between_platform_and_engine(self):
        self.write("terminal/terminal.hpp", "runner/platform/console.hpp", "runner/engine/driver.hpp",
                   "runner/cli/options.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 2, text)
        self.assertIn("terminal includes runner/engine/driver.hpp", text)
        self.assertIn("terminal includes runner/cli/options.hpp", text)

    def test_the_capture_folder_sits_between_platform_and_terminal(self):
        self.write("capture/print_routing.hpp", "runner/platform/console.hpp", "runner/terminal/terminal.hpp")
        self.write("terminal/console_terminal.cpp", "runner/capture/ordered_console.hpp")
        self.write("engine/case_runner.cpp", "runner/capture/capture.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 2, text)  # the upward include and the cycle it makes with terminal's
        self.assertIn("capture includes runner/terminal/terminal.hpp, which is in the higher layer terminal", text)
        self.assertIn("cycle between folders capture, terminal:", text)

    def test_a_platform_subfolder_belongs_to_its_layer(self):
        # Each platform's files sit in posix/ and windows/ below their layer's
        # folder: their includes, and the includes of them, count as the layer's.
        self.write("platform/windows/console.cpp", "runner/platform/windows/windows_text.hpp",
                   "runner/capture/windows/print_routing.hpp")
        self.write("capture/posix/thread_start_hooks.cpp", "runner/platform/posix/process_table.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 2, text)  # the upward include and the cycle it makes with capture's
        self.assertIn(os.path.join(self.runner_dir, "platform/windows/console.cpp") + ":4: platform includes "
                      "runner/capture/windows/print_routing.hpp, which is in the higher layer capture", text)
        self.assertIn("cycle between folders capture, platform:", text)

    def test_a_top_level_include_from_a_folder_points_up(self):
        self.write("report/pretty.cpp", "runner/runner.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 1, text)
        self.assertIn("in the higher layer runner/ (top level)", text)

    def test_a_cycle_between_folders_is_reported_with_its_includes(self):
        self.write("engine/listing.hpp", "runner/cli/options.hpp")
        self.write("cli/options.hpp", "runner/engine/limits.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 2, text)  # the upward include and the cycle
        self.assertIn("cycle between folders cli, engine:", text)
        self.assertIn("cli/options.hpp:3: runner/engine/limits.hpp", text)
        self.assertIn("engine/listing.hpp:3: runner/cli/options.hpp", text)

    def test_an_unknown_folder_is_a_problem(self):
        self.write("widgets/knob.hpp", "runner/vocabulary/result.hpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 1, text)
        self.assertIn("folder 'widgets' has no place in the layer order", text)

    def test_a_tolerated_include_passes_only_while_it_occurs(self):
        check_layers.TOLERATED = {("engine/log.cpp", "runner/report/samples.hpp")}
        self.write("engine/log.cpp", "runner/report/samples.hpp")
        self.assertEqual(self.run_check()[0], 0)
        self.write("engine/log.cpp")
        problems, text = self.run_check()
        self.assertEqual(problems, 1, text)
        self.assertIn("no longer occurs", text)


if __name__ == "__main__":
    unittest.main()
