#!/usr/bin/env python3
"""Checks that the runner's folders only include downwards.

Usage: tools/check_layers.py [RUNNER_DIR]   (default: the runner/ folder beside tools/)

Reads every `#include "runner/..."` line of the .hpp and .cpp files under RUNNER_DIR.
An include may point into its own folder or into a folder lower in LAYERS; one that
points higher is reported as FILE:LINE, and so is every cycle between folders.
Exit status 0 when the layering holds, 1 otherwise.
"""

import os
import re
import sys

# Bottom to top. "" stands for the files directly in runner/ (the suite entry).
# A folder may be absent: the order still says where it belongs once it exists.
LAYERS = ["vocabulary", "platform", "capture", "terminal", "engine", "cli", "report", "", "golden", "gmock", "main"]

# Upward includes that are known and tolerated for now, as (including file relative
# to RUNNER_DIR, included path). An entry that no longer occurs fails the check, so
# that it is removed together with the include it excused.
TOLERATED: set[tuple[str, str]] = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"(runner/[^"]+)"')


def folder_of_file(relative_path):
    parts = relative_path.split("/")
    return parts[0] if len(parts) > 1 else ""


def folder_of_include(included):
    parts = included.split("/")[1:]  # drop the leading "runner"
    return parts[0] if len(parts) > 1 else ""


def layer_name(folder):
    return folder if folder else "runner/ (top level)"


def collect_includes(runner_dir):
    """Yields (relative file, line number, included path) for every runner include."""
    for root, _dirs, files in os.walk(runner_dir):
        for name in sorted(files):
            if not name.endswith((".hpp", ".cpp")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, runner_dir).replace(os.sep, "/")
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, start=1):
                    match = INCLUDE.match(line)
                    if match:
                        yield relative, number, match.group(1)


def folder_cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan's algorithm)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for successor in sorted(edges.get(node, ())):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def check(runner_dir, out=sys.stdout):
    """Prints every problem and returns how many there are."""
    rank = {folder: position for position, folder in enumerate(LAYERS)}
    problems = 0
    tolerated_seen = set()
    edges = {}  # folder -> {folder: first include that makes the edge}
    checked = 0
    for relative, number, included in collect_includes(runner_dir):
        checked += 1
        source, target = folder_of_file(relative), folder_of_include(included)
        where = f"{os.path.join(runner_dir, relative)}:{number}"
        if source not in rank or target not in rank:
            unknown = source if source not in rank else target
            print(f"{where}: folder '{unknown}' has no place in the layer order", file=out)
            problems += 1
            continue
        if source == target:
            continue
        if (relative, included) in TOLERATED:
            tolerated_seen.add((relative, included))
            print(f"{where}: tolerated upward include of {included}", file=out)
            continue
        edges.setdefault(source, {}).setdefault(target, f"{where}: {included}")
        if rank[target] > rank[source]:
            print(f"{where}: {layer_name(source)} includes {included}, "
                  f"which is in the higher layer {layer_name(target)}", file=out)
            problems += 1
    for relative, included in sorted(TOLERATED - tolerated_seen):
        print(f"{relative}: tolerated include of {included} no longer occurs; remove it from TOLERATED", file=out)
        problems += 1
    for group in folder_cycles({source: set(targets) for source, targets in edges.items()}):
        print("cycle between folders " + ", ".join(layer_name(folder) for folder in group) + ":", file=out)
        for source in group:
            for target in group:
                if target in edges.get(source, {}):
                    print(f"  {edges[source][target]}", file=out)
        problems += 1
    print(f"{checked} includes checked, {problems} problem(s)", file=out)
    return problems


def main(arguments):
    default_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "runner")
    runner_dir = os.path.normpath(arguments[1] if len(arguments) > 1 else default_dir)
    if not os.path.isdir(runner_dir):
        print(f"no such folder: {runner_dir}", file=sys.stderr)
        return 2
    return 1 if check(runner_dir) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
