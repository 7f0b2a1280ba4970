#!/usr/bin/env python3
"""The C++ examples of the project's Markdown documents, for the build to compile.

Usage:
  readme_examples.py extract DOCUMENT.md OUT_DIR   writes OUT_DIR/example_<line>.cpp per example
                                                   and prints their paths, one a line
  readme_examples.py check README.md [PAGE.md...]  reports C++ outside the fenced examples

The rule, the same in the README and in every page beside it: every block
fenced as ```cpp is a whole translation unit, which the build compiles and links
with runner::main (and runner::golden, and runner::gmock when it includes
<gmock/gmock.h>), and whose cases CTest runs. A C++
fragment that is no whole unit is fenced ```cpp-fragment and only shown. An
indented block is shell text or output, except a copy of a file held between
the markers <!-- path --> and <!-- end of path -->, which is compiled as that
file. `check` fails on an indented block outside such markers that holds C++
(an #include, or a RUNNER_ or runner:: name followed by a parenthesis), so that
an example is not left out of the build by its form. The README shows a case,
so a README in which no ```cpp example is found is refused too; a page may
hold none.

An extracted file is named after the line of its fence, starts with a #line
directive so that errors name the document's own lines, and is rewritten only
when its text changes; files of examples that are gone are removed.
"""

import os
import re
import sys

FENCE = re.compile(r"^```(\S*)\s*$")
FILE_START = re.compile(r"^<!-- (\S+) -->\s*$")
FILE_END = re.compile(r"^<!-- end of (\S+) -->\s*$")
CXX_HINT = re.compile(r"^\s*#\s*include\b|\b(RUNNER_[A-Z_]+|runner::\w+)\s*\(")


def scan(lines):
    """Yields ("cpp", first line number, text) per example and
    ("indented", first line number, text) per indented block outside file copies."""
    fence = None
    fence_line = 0
    body = []
    copied_file = None
    indented = []
    indented_line = 0
    indented_in_copy = False

    def flush_indented():
        if indented and not indented_in_copy:
            yield ("indented", indented_line, "".join(indented))

    for number, line in enumerate(lines, start=1):
        if fence is not None:
            if line.rstrip("\n") == "```":
                if fence == "cpp":
                    yield ("cpp", fence_line + 1, "".join(body))
                fence = None
                body = []
            else:
                body.append(line)
            continue
        opened = FENCE.match(line)
        if opened:
            yield from flush_indented()
            indented = []
            fence, fence_line = opened.group(1), number
            continue
        if FILE_START.match(line) and not FILE_END.match(line):
            copied_file = FILE_START.match(line).group(1)
        elif FILE_END.match(line):
            copied_file = None
        if FILE_START.match(line) or FILE_END.match(line):
            yield from flush_indented()
            indented = []
        elif line.startswith("    ") or (indented and line.strip() == ""):
            if not indented:
                indented_line = number
                indented_in_copy = copied_file is not None
            indented.append(line)
        else:
            yield from flush_indented()
            indented = []
    if fence is not None:
        raise ValueError("a fence opened on line %d is never closed" % fence_line)
    yield from flush_indented()


def extract(document, out_dir):
    with open(document, encoding="utf-8") as source:
        examples = [(line, text) for kind, line, text in scan(source) if kind == "cpp"]
    os.makedirs(out_dir, exist_ok=True)
    wanted = set()
    document_path = os.path.abspath(document).replace("\\", "/")
    for line, text in examples:
        name = "example_%d.cpp" % line
        wanted.add(name)
        path = os.path.join(out_dir, name)
        content = '#line %d "%s"\n%s' % (line, document_path, text)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as existing:
                old = existing.read()
        if old != content:
            with open(path, "w", encoding="utf-8") as out:
                out.write(content)
        print(path.replace("\\", "/"))
    for name in os.listdir(out_dir):
        if name.startswith("example_") and name.endswith(".cpp") and name not in wanted:
            os.remove(os.path.join(out_dir, name))


def unfenced_cxx(document):
    """Reports each indented block of the document that holds C++; returns how many there are
    and how many examples the document has."""
    with open(document, encoding="utf-8") as source:
        blocks = list(scan(source))
    faults = 0
    for kind, line, text in blocks:
        if kind != "indented":
            continue
        hint = next((l for l in text.splitlines() if CXX_HINT.search(l)), None)
        if hint is not None:
            print("%s:%d: C++ in an indented block: fence it as ```cpp (a whole unit) or ```cpp-fragment: %s"
                  % (document, line, hint.strip()))
            faults += 1
    return faults, sum(1 for kind, _, _ in blocks if kind == "cpp")


def check(readme, *pages):
    faults, examples = unfenced_cxx(readme)
    if examples == 0:
        print("%s: no ```cpp example found" % readme)
        faults += 1
    for page in pages:
        faults += unfenced_cxx(page)[0]
    return 1 if faults else 0


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "extract":
        extract(arguments[1], arguments[2])
        return 0
    if len(arguments) >= 2 and arguments[0] == "check":
        return check(*arguments[1:])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
