#!/usr/bin/env python3
"""Checks runner_discover_cases against the suites it registers.

RegisteredCases     the fixture suite registered in this build: what ctest reports equals the
                    suite's own listing, and every registered command runs exactly its case.
PreTestDiscovery    a project that lists the fixture when ctest starts, through an emulator.
PostBuildFailures   suites whose listing fails: the build stops with the reason, and ctest
                    shows a failing test instead of passing with no cases.
CliCasesRegistration  runner_add_cli_cases, which registers through the same function, with the
                    fixture standing in for cli_cases: listed whenever ctest starts, each command
                    run through "cmake -E env" with the folder and the tool.

Run as: check_discovery.py --fixture EXE --fixture-dir DIR --module-dir DIR --cmake CMAKE
        --ctest CTEST --generator GEN --cxx-compiler CXX --prefix PREFIX [unittest arguments]
"""

import argparse
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

ARGS = None

# The fixture's case names in byte order, as its listing must show them.
FIXTURE_NAMES = sorted([
    "plain",
    "plain suffix",
    "-leading dash",
    "--list",
    "--",
    "semi;colon",
    "trailing backslash\\",
    "comma, separated",
    "[unbalanced open",
    "unbalanced close]",
    "[balanced] brackets",
    "]=] bracket argument end",
    "name: with colon",
    "looks like a kind: test",
    "ends in a colon:",
    "  spaces around  ",
    "percent %3B %25 text",
    "dollar ${NAME} $<CONFIG> @AT@",
    "quotes \" and '",
    "hash # sign",
    "tab\there",
    "non-ASCII \u00e9t\u00e9",
    "PROPERTIES",
    "fails when asked",
    "ignored [with; awkward] name",
    "ignored plain",
    "benchmark: measured",
    "grouped::in_a_suite",
    "grouped::table_in_a_suite::row one; two",
    "grouped::table_in_a_suite::[row] three",
    "by_type::<int>",
    "by_type::<std::pair<int, long>>",
], key=lambda name: name.encode())
FIXTURE_IGNORED = ["ignored [with; awkward] name", "ignored plain"]
FIXTURE_BENCHMARKS = ["benchmark: measured"]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, errors="surrogateescape",
                          timeout=120, **kwargs)


def listing(executable, *options):
    """(name, kind) pairs of a terse listing, split at the last ": " of each line."""
    result = run([executable, "--list", "--format", "terse", *options])
    if result.returncode != 0:
        raise AssertionError(f"listing failed with {result.returncode}: {result.stderr}")
    pairs = []
    for line in result.stdout.split("\n"):
        if line:
            name, separator, kind = line.rpartition(": ")
            if not separator:
                raise AssertionError(f"listing line without a kind: {line!r}")
            pairs.append((name, kind))
    return pairs


def registered_tests(ctest, test_dir, work_dir):
    """The tests that ctest reports for `test_dir`, read through a CTestTestfile in `work_dir`
    so that ctest's own log lands there and not beside a ctest run that may be in progress."""
    with open(os.path.join(work_dir, "CTestTestfile.cmake"), "w", encoding="utf-8") as script:
        script.write(f"subdirs([==[{test_dir}]==])\n")
    return show_only(ctest, work_dir)


def show_only(ctest, test_dir):
    result = run([ctest, "--test-dir", test_dir, "--show-only=json-v1"])
    if result.returncode != 0:
        raise AssertionError(f"ctest --show-only failed: {result.stdout}{result.stderr}")
    return json.loads(result.stdout)["tests"]


def properties_of(test):
    return {item["name"]: item["value"] for item in test.get("properties", [])}


class RegisteredCases(unittest.TestCase):
    """The fixture registered in this build with TEST_PREFIX, LABELS discovery and TIMEOUT 60."""

    @classmethod
    def setUpClass(cls):
        cls.listed = listing(ARGS.fixture)
        cls.ignored = [name for name, _ in listing(ARGS.fixture, "--ignored")]
        with tempfile.TemporaryDirectory() as work_dir:
            every_test = registered_tests(ARGS.ctest, ARGS.fixture_dir, work_dir)
        cls.tests = [test for test in every_test if test["command"][:1] == [ARGS.fixture]]

    def test_listing_holds_every_awkward_name(self):
        self.assertEqual([name for name, _ in self.listed], FIXTURE_NAMES)
        self.assertEqual([name for name, kind in self.listed if kind == "benchmark"], FIXTURE_BENCHMARKS)
        self.assertEqual(self.ignored, FIXTURE_IGNORED)

    # Cases a build adds are registered after those it registered before (so
    # that --rerun-failed finds failed tests by number), so only a first build
    # registers in listing order: tests are matched to cases by name.
    def test_names_and_commands_equal_the_listing(self):
        self.assertEqual(sorted(test["name"] for test in self.tests),
                         sorted(ARGS.prefix + name for name, _ in self.listed))
        for (name, _), test in zip(self.listed, self.registered_for(self.listed)):
            self.assertEqual(test["command"], [ARGS.fixture, "--exact", "--", name])

    def registered_for(self, listed):
        by_name = {test["name"]: test for test in self.tests}
        return [by_name[ARGS.prefix + name] for name, _ in listed]

    def test_ignored_cases_alone_are_disabled(self):
        disabled = [test["name"] for test in self.tests if properties_of(test).get("DISABLED")]
        self.assertEqual(disabled, [ARGS.prefix + name for name in self.ignored])

    def test_properties_reach_every_case(self):
        for test in self.tests:
            properties = properties_of(test)
            self.assertEqual(properties.get("LABELS"), ["discovery"], test["name"])
            self.assertEqual(properties.get("TIMEOUT"), 60, test["name"])
            self.assertEqual(properties.get("WORKING_DIRECTORY"), ARGS.fixture_dir, test["name"])

    def test_each_command_runs_exactly_its_case(self):
        for (name, _), test in zip(self.listed, self.registered_for(self.listed)):
            if name in self.ignored:
                continue
            with self.subTest(name=name):
                result = run(test["command"], cwd=properties_of(test)["WORKING_DIRECTORY"])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("\nrunning 1 test\n", result.stdout)
                self.assertIn(f"\ntest {name} ... ok\n", result.stdout)

    def test_failing_case_ends_with_status_101(self):
        test = next(test for test in self.tests if test["name"] == ARGS.prefix + "fails when asked")
        environment = dict(os.environ, RUNNER_DISCOVERY_FIXTURE_FAIL="1")
        result = run(test["command"], env=environment)
        self.assertEqual(result.returncode, 101, result.stdout + result.stderr)

    def test_a_run_of_no_case_fails_in_every_format(self):
        # The guard against a registered name that selects nothing (the suite itself ends with
        # status 0 then) must match what the runner reports for zero cases, and only that.
        patterns = properties_of(self.tests[0])["FAIL_REGULAR_EXPRESSION"]
        environment = dict(os.environ, TEST_ALLOW_UNSTABLE="1")
        for format_options in (["--format", "pretty"], ["--format", "terse"],
                               ["-Z", "unstable-options", "--format", "json"],
                               ["-Z", "unstable-options", "--format", "junit"]):
            for name, selected in (("no such case", False), ("plain", True)):
                with self.subTest(format=format_options[-1], name=name):
                    result = run([ARGS.fixture, *format_options, "--exact", "--", name], env=environment)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    matched = [pattern for pattern in patterns if re.search(pattern, result.stdout)]
                    self.assertEqual(bool(matched), not selected, result.stdout)


def configure(source_dir, build_dir, *options):
    result = run([ARGS.cmake, "-S", source_dir, "-B", build_dir, "-G", ARGS.generator, *options])
    if result.returncode != 0:
        raise AssertionError(f"configuring {source_dir} failed: {result.stdout}{result.stderr}")


def write_script(path, text):
    with open(path, "w", encoding="utf-8") as script:
        script.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class PreTestDiscovery(unittest.TestCase):
    """A project that imports a copy of the fixture, lists it when ctest starts and runs it
    through CMAKE_CROSSCOMPILING_EMULATOR."""

    SUFFIX = " (emulated)"

    def setUp(self):
        temporary = tempfile.TemporaryDirectory()
        self.addCleanup(temporary.cleanup)
        root = temporary.name
        self.suite = os.path.join(root, "suite")
        shutil.copy2(ARGS.fixture, self.suite)
        self.emulator_log = os.path.join(root, "emulator.log")
        self.emulator = os.path.join(root, "emulator")
        write_script(self.emulator, f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.emulator_log}"\nexec "$@"\n')
        source = os.path.join(root, "source")
        os.mkdir(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as project:
            project.write(textwrap.dedent(f"""\
                cmake_minimum_required(VERSION 3.25)
                project(pre_test_discovery LANGUAGES NONE)
                list(APPEND CMAKE_MODULE_PATH [==[{ARGS.module_dir}]==])
                include(RunnerDiscovery)
                enable_testing()
                add_executable(suite IMPORTED)
                set_target_properties(suite PROPERTIES IMPORTED_LOCATION [==[{self.suite}]==])
                runner_discover_cases(suite DISCOVERY_MODE PRE_TEST TEST_SUFFIX "{self.SUFFIX}"
                  EXTRA_ARGS --test-threads 1
                  PROPERTIES ENVIRONMENT RUNNER_DISCOVERY_FIXTURE_FAIL=1 LABELS "pre;test")
                """))
        self.build = os.path.join(root, "build")
        configure(source, self.build, f"-DCMAKE_CROSSCOMPILING_EMULATOR={self.emulator}")

    def emulated_runs(self):
        if not os.path.exists(self.emulator_log):
            return []
        with open(self.emulator_log, encoding="utf-8", errors="surrogateescape") as log:
            return log.read().splitlines()

    def ctest(self, *options):
        return run([ARGS.ctest, "--test-dir", self.build, *options])

    def test_cases_are_listed_and_run_through_the_emulator(self):
        self.assertEqual(self.emulated_runs(), [])
        tests = show_only(ARGS.ctest, self.build)
        self.assertEqual(self.emulated_runs(), [f"{self.suite} --list --format terse",
                                                f"{self.suite} --list --ignored --format terse"])
        self.assertEqual([test["name"] for test in tests], [name + self.SUFFIX for name in FIXTURE_NAMES])
        for name, test in zip(FIXTURE_NAMES, tests):
            self.assertEqual(test["command"],
                             [self.emulator, self.suite, "--test-threads", "1", "--exact", "--", name])
            properties = properties_of(test)
            self.assertEqual(properties.get("LABELS"), ["pre", "test"])
            self.assertEqual(bool(properties.get("DISABLED")), name in FIXTURE_IGNORED, name)

    def test_status_decides_pass_or_fail(self):
        passing = self.ctest("-R", r"^plain \(emulated\)$")
        self.assertEqual(passing.returncode, 0, passing.stdout + passing.stderr)
        self.assertIn("100% tests passed, 0 tests failed out of 1", passing.stdout)
        failing = self.ctest("-R", r"^fails when asked \(emulated\)$", "--output-on-failure")
        self.assertNotEqual(failing.returncode, 0, failing.stdout)
        self.assertIn("asked to fail", failing.stdout)
        self.assertIn(f"{self.suite} --test-threads 1 --exact -- fails when asked", self.emulated_runs())

    def test_listing_is_repeated_only_for_a_changed_suite(self):
        show_only(ARGS.ctest, self.build)
        show_only(ARGS.ctest, self.build)
        self.assertEqual(len(self.emulated_runs()), 2)
        os.utime(self.suite)
        show_only(ARGS.ctest, self.build)
        self.assertEqual(len(self.emulated_runs()), 4)

    def test_failed_listing_shows_as_failing_test_until_the_suite_lists(self):
        working_suite = self.suite + ".working"
        os.rename(self.suite, working_suite)
        write_script(self.suite, "#!/bin/sh\necho 'cannot list today' >&2\nexit 3\n")
        result = self.ctest("--output-on-failure")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("suite_DISCOVERY_FAILED", result.stdout)
        self.assertIn("ended with status 3", result.stdout + result.stderr)
        self.assertIn("cannot list today", result.stdout)

        os.replace(working_suite, self.suite)
        os.utime(self.suite)
        tests = show_only(ARGS.ctest, self.build)
        self.assertEqual([test["name"] for test in tests], [name + self.SUFFIX for name in FIXTURE_NAMES])


class PostBuildFailures(unittest.TestCase):
    """Suites built in a small project whose listing goes wrong in each way that must stop the
    build. All are one program that picks its listing and exit status by its own name."""

    # target, listing printed, exit status (-1: never ends), what the build error must say
    CASES = [
        ("exits_with_error", "half: test\n", 3, "ended with status 3"),
        ("prints_other_text", "warning: something\n", 0,
         "printed the line 'warning: something', which is not 'NAME: test' or 'NAME: benchmark'"),
        ("lists_twice", "twice: test\ntwice: test\n", 0, "lists the case 'twice' more than once"),
        ("lists_empty_name", ": test\n", 0, "lists a case with an empty name"),
        ("lists_properties", "PROPERTIES: test\n", 0, "lists a case named PROPERTIES"),
        ("never_ends", "", -1, "did not end within the discovery timeout of 1 seconds"),
    ]

    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory()
        root = cls.temporary.name
        source = os.path.join(root, "source")
        os.mkdir(source)
        behaviours = "".join(f"    {{{json.dumps(target)}, {json.dumps(text)}, {status}}},\n"
                             for target, text, status, _ in cls.CASES)
        with open(os.path.join(source, "fake_suite.cpp"), "w", encoding="utf-8") as fake:
            fake.write("#include <cstdio>\n#include <cstring>\n#include <unistd.h>\n"
                       "struct Behaviour { const char* name; const char* listing; int status; };\n"
                       "const Behaviour behaviours[] = {\n" + behaviours + "};\n" +
                       textwrap.dedent("""\
                           int main(int, char** argv) {
                               const char* slash = std::strrchr(argv[0], '/');
                               const char* name = slash ? slash + 1 : argv[0];
                               for (const Behaviour& behaviour : behaviours) {
                                   if (std::strcmp(behaviour.name, name) != 0) continue;
                                   std::fputs(behaviour.listing, stdout);
                                   std::fflush(stdout);
                                   if (behaviour.status < 0) sleep(60);
                                   return behaviour.status;
                               }
                               return 99;
                           }
                           """))
        project = textwrap.dedent(f"""\
            cmake_minimum_required(VERSION 3.25)
            project(post_build_failures LANGUAGES CXX)
            list(APPEND CMAKE_MODULE_PATH [==[{ARGS.module_dir}]==])
            include(RunnerDiscovery)
            enable_testing()
            add_library(fake_suite OBJECT fake_suite.cpp)
            """)
        for target, _, _, _ in cls.CASES:
            project += textwrap.dedent(f"""\
                add_executable({target} $<TARGET_OBJECTS:fake_suite>)
                runner_discover_cases({target} DISCOVERY_TIMEOUT 1)
                """)
        with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as lists:
            lists.write(project)
        cls.build = os.path.join(root, "build")
        configure(source, cls.build, f"-DCMAKE_CXX_COMPILER={ARGS.cxx_compiler}")
        cls.before_build = run([ARGS.ctest, "--test-dir", cls.build, "-R", "^never_ends_",
                                "--output-on-failure"])

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def test_build_stops_with_the_reason_and_ctest_fails(self):
        # Keep going past the first failure so that one build shows every listing's error.
        keep_going = ["--", "-k", "0"] if "Ninja" in ARGS.generator else ["--", "-k"]
        build = run([ARGS.cmake, "--build", self.build, *keep_going])
        self.assertNotEqual(build.returncode, 0, build.stdout)
        build_output = " ".join((build.stdout + build.stderr).split())
        tests = run([ARGS.ctest, "--test-dir", self.build, "--output-on-failure"])
        self.assertNotEqual(tests.returncode, 0, tests.stdout)
        test_output = " ".join(tests.stdout.split())
        for target, _, _, reason in self.CASES:
            with self.subTest(target=target):
                self.assertIn(reason, build_output)
                self.assertIn(reason, test_output)
                self.assertRegex(test_output, rf"{target}_DISCOVERY_FAILED \.+\*\*\*Failed")

    def test_unbuilt_suite_is_a_failing_test(self):
        self.assertNotEqual(self.before_build.returncode, 0)
        self.assertIn("never_ends_NOT_BUILT", self.before_build.stdout)
        self.assertIn("has not been built yet", self.before_build.stdout + self.before_build.stderr)


class CliCasesRegistration(unittest.TestCase):
    """A project whose runner::cli_cases is a copy of the fixture, which lists as cli_cases
    does, registered with a prefix and a property value that CMake lists would cut."""

    PREFIX = "cli;[cases]/"

    def setUp(self):
        temporary = tempfile.TemporaryDirectory()
        self.addCleanup(temporary.cleanup)
        root = temporary.name
        self.cli_cases = os.path.join(root, "cli_cases")
        shutil.copy2(ARGS.fixture, self.cli_cases)
        self.source = os.path.join(root, "source")
        os.makedirs(os.path.join(self.source, "cases"))
        with open(os.path.join(self.source, "CMakeLists.txt"), "w", encoding="utf-8") as project:
            project.write(textwrap.dedent(f"""\
                cmake_minimum_required(VERSION 3.25)
                project(cli_cases_registration LANGUAGES NONE)
                list(APPEND CMAKE_MODULE_PATH [==[{ARGS.module_dir}]==])
                include(RunnerCliCases)
                enable_testing()
                add_executable(runner::cli_cases IMPORTED)
                set_target_properties(runner::cli_cases PROPERTIES IMPORTED_LOCATION [==[{self.cli_cases}]==])
                runner_add_cli_cases(cases TOOL sort TEST_PREFIX "{self.PREFIX}"
                  PROPERTIES LABELS "cli;folder" TIMEOUT 30)
                """))
        self.build = os.path.join(root, "build")
        configure(self.source, self.build)

    def test_every_case_runs_through_cmake_env_with_the_folder_and_the_tool(self):
        tests = show_only(ARGS.ctest, self.build)
        self.assertEqual([test["name"] for test in tests], [self.PREFIX + name for name in FIXTURE_NAMES])
        environment = [ARGS.cmake, "-E", "env", "--unset=GOLDEN_UPDATE",
                       "CLI_CASES_DIR=" + os.path.join(self.source, "cases"), "CLI_CASES_TOOL=sort"]
        for name, test in zip(FIXTURE_NAMES, tests):
            self.assertEqual(test["command"], [*environment, self.cli_cases, "--exact", "--", name])
            properties = properties_of(test)
            self.assertEqual(properties.get("LABELS"), ["cli", "folder"], name)
            self.assertEqual(properties.get("TIMEOUT"), 30, name)
            self.assertEqual(properties.get("WORKING_DIRECTORY"), self.build, name)
            self.assertEqual(bool(properties.get("DISABLED")), name in FIXTURE_IGNORED, name)

    def test_cases_are_listed_anew_whenever_ctest_starts(self):
        # Folders of cases come and go without a build: a program that now lists one case
        # more shows it at the next ctest run, though it is no newer than the last listing.
        self.assertEqual(len(show_only(ARGS.ctest, self.build)), len(FIXTURE_NAMES))
        before = os.stat(self.cli_cases)
        os.remove(self.cli_cases)
        write_script(self.cli_cases, "#!/bin/sh\necho 'new case: test'\n")
        os.utime(self.cli_cases, ns=(before.st_atime_ns, before.st_mtime_ns))
        self.assertEqual([test["name"] for test in show_only(ARGS.ctest, self.build)],
                         [self.PREFIX + "new case"])

    def test_rerun_failed_after_a_new_folder_runs_exactly_the_failed_case(self):
        # ctest --rerun-failed names the failed tests by number: a folder added before them in
        # name order must not take the failed one's number.
        os.remove(self.cli_cases)
        write_script(self.cli_cases, textwrap.dedent("""\
            #!/bin/sh
            if [ "$1" = "--list" ]; then
              [ "$2" = "--ignored" ] && exit 0
              for folder in "$CLI_CASES_DIR"/*/; do echo "$(basename "$folder"): test"; done
              exit 0
            fi
            echo "running 1 tests"
            echo "ran case $3"
            [ -e "$CLI_CASES_DIR/$3/fails" ] && exit 101
            exit 0
            """))
        cases = os.path.join(self.source, "cases")
        for name in ("b", "c"):
            os.makedirs(os.path.join(cases, name))
        open(os.path.join(cases, "b", "fails"), "w").close()
        first = run([ARGS.ctest, "--test-dir", self.build])
        self.assertNotEqual(first.returncode, 0, first.stdout)
        self.assertIn("1 tests failed out of 2", first.stdout)

        os.makedirs(os.path.join(cases, "a"))
        rerun = run([ARGS.ctest, "--test-dir", self.build, "--rerun-failed", "--output-on-failure"])
        self.assertNotEqual(rerun.returncode, 0, rerun.stdout)
        self.assertIn("0% tests passed, 1 tests failed out of 1", rerun.stdout)
        self.assertIn("ran case b\n", rerun.stdout)
        self.assertIn(self.PREFIX + "b ", rerun.stdout)
        self.assertEqual([test["name"] for test in show_only(ARGS.ctest, self.build)],
                         [self.PREFIX + name for name in ("b", "c", "a")])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("fixture", "fixture-dir", "module-dir", "cmake", "ctest", "generator",
                   "cxx-compiler", "prefix"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
