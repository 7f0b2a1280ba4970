#!/usr/bin/env python3
"""Installs a build into a temporary prefix and checks that the package holds
the API and nothing else.

    check_installed_package.py --cmake CMAKE --build BUILD_DIR --source SOURCE_DIR --compiler CXX
                               --expected LIST [--public-only FOLDER]... ENTRY_HEADER...
                               [--regenerate]   (or UPDATE_EXPECTED=1)

ENTRY_HEADER... are the headers a suite includes (runner/runner.hpp, ...).

1. Every file `cmake --install` writes, relative to the prefix, is listed in
   LIST, and no other (the build type in the name of the exported targets'
   file shows as <config>). --regenerate rewrites LIST instead; review the diff.
2. The installed headers are exactly those that the installed entry headers
   reach through their runner/ includes: nothing installed that no entry
   needs, nothing included that is not installed.
3. No installed header lies in an internal/ folder or belongs to one platform.
4. The entry headers compile together with only the prefix on the include path,
   and a project of no compiled language (project(x NONE)) loads the package.
5. The public headers of the Bazel build (RUNNER_PUBLIC_HEADERS in
   runner/BUILD.bazel) are the installed ones.
6. The sources in each FOLDER (a program built as a user of the package would
   build it) include installed runner headers only.
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*["<](runner/[^">]+)[">]', re.MULTILINE)
SINGLE_PLATFORM = re.compile(r"\.(posix|windows)\.hpp$")


def installed_files(prefix):
    files = []
    for root, _dirs, names in os.walk(prefix):
        for name in names:
            relative = os.path.relpath(os.path.join(root, name), prefix).replace(os.sep, "/")
            files.append(re.sub(r"Targets-[a-z]+\.cmake$", "Targets-<config>.cmake", relative))
    return sorted(files)


def reached_headers(include_dir, entries):
    """The headers the entries reach in `include_dir`, and the includes that name no file there."""
    reached, missing, pending = set(), [], list(entries)
    while pending:
        header = pending.pop()
        if header in reached:
            continue
        path = os.path.join(include_dir, header)
        if not os.path.isfile(path):
            missing.append(header)
            continue
        reached.add(header)
        with open(path, encoding="utf-8") as source:
            pending.extend(INCLUDE.findall(source.read()))
    return reached, sorted(set(missing))


def bazel_public_headers(source_dir):
    with open(os.path.join(source_dir, "runner", "BUILD.bazel"), encoding="utf-8") as build:
        listed = re.search(r"^RUNNER_PUBLIC_HEADERS = \[(.*?)\]", build.read(), re.MULTILINE | re.DOTALL)
    if not listed:
        return None
    return sorted("runner/" + name for name in re.findall(r'"([^"]+)"', listed.group(1)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--public-only", action="append", default=[])
    parser.add_argument("--regenerate", action="store_true")
    parser.add_argument("entries", nargs="+")
    arguments = parser.parse_args()
    regenerate = arguments.regenerate or os.environ.get("UPDATE_EXPECTED") == "1"

    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([arguments.cmake, "--install", arguments.build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        files = installed_files(prefix)

        listing = "".join(name + "\n" for name in files)
        if regenerate:
            with open(arguments.expected, "w", encoding="utf-8", newline="") as expected_file:
                expected_file.write(listing)
        else:
            with open(arguments.expected, encoding="utf-8", newline="") as expected_file:
                expected = expected_file.read()
            if listing != expected:
                diff = difflib.unified_diff(expected.splitlines(keepends=True), listing.splitlines(keepends=True),
                                            "expected", "installed")
                failures.append(f"the installed files differ from {arguments.expected} "
                                f"(UPDATE_EXPECTED=1 rewrites it):\n{''.join(diff)}")

        # A project of another language that only wants case folders in CTest loads the package.
        with tempfile.TemporaryDirectory() as work:
            source_dir = os.path.join(work, "source")
            os.makedirs(os.path.join(source_dir, "cases", "a case"))
            with open(os.path.join(source_dir, "CMakeLists.txt"), "w", encoding="utf-8") as project:
                project.write("cmake_minimum_required(VERSION 3.25)\n"
                              "project(other_language NONE)\n"
                              "find_package(runner REQUIRED CONFIG)\n"
                              "enable_testing()\n"
                              "runner_add_cli_cases(cases TOOL sort)\n")
            configured = subprocess.run([arguments.cmake, "-S", source_dir, "-B", os.path.join(work, "build"),
                                         f"-DCMAKE_PREFIX_PATH={prefix}"], capture_output=True, text=True)
            if configured.returncode != 0:
                failures.append(f"a project(x NONE) cannot load the package:\n{configured.stdout}{configured.stderr}")

        include_dir = os.path.join(prefix, "include")
        headers = {name[len("include/"):] for name in files if name.startswith("include/")}
        reached, missing = reached_headers(include_dir, arguments.entries)
        for header in missing:
            failures.append(f"{header} is included by an installed header but not installed")
        for header in sorted(headers - reached):
            failures.append(f"{header} is installed, but no entry header reaches it")
        for header in sorted(headers):
            if "/internal/" in header or SINGLE_PLATFORM.search(header):
                failures.append(f"{header} is internal or of one platform, and installed")

        if not missing:
            with tempfile.TemporaryDirectory() as work:
                every_entry = os.path.join(work, "every_entry.cpp")
                with open(every_entry, "w", encoding="utf-8") as source:
                    source.writelines(f'#include "{header}"\n' for header in arguments.entries)
                compiled = subprocess.run([arguments.compiler, "-std=c++20", "-fsyntax-only", "-I", include_dir,
                                           every_entry], capture_output=True, text=True)
                if compiled.returncode != 0:
                    failures.append(f"the entry headers do not compile against the package alone:\n"
                                    f"{compiled.stderr}")

    bazel = bazel_public_headers(arguments.source)
    if bazel is None:
        failures.append("runner/BUILD.bazel has no RUNNER_PUBLIC_HEADERS list")
    elif bazel != sorted(headers):
        for header in sorted(set(bazel) - headers):
            failures.append(f"runner/BUILD.bazel lists {header} as public, but it is not installed")
        for header in sorted(headers - set(bazel)):
            failures.append(f"runner/BUILD.bazel does not list the installed {header} as public")

    for folder in arguments.public_only:
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".hpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as source:
                for header in INCLUDE.findall(source.read()):
                    if header not in headers:
                        failures.append(f"{os.path.join(folder, name)} includes {header}, which is not installed")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
