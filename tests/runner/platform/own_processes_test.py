#!/usr/bin/env python3
"""A run looks at no process but its own: traced with strace, however it ends,
neither the runner nor anything it starts lists the process table or opens a
/proc/<pid> entry of a process outside the run (strace's own, init's, the
rest of the machine's). Its start and end then cost the same on a machine of
ten processes as on one of ten thousand.

    own_processes_test.py STRACE GOLDEN_YOP PROCESS_END_SUITE SLOW_YOP

The processes of the run are those strace follows: every thread and
descendant of the traced suite shows up in the log, as the process that made
a call or as the value of the clone that made it.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
STRACE, GOLDEN_YOP, PROCESS_END_SUITE, SLOW_YOP = sys.argv[1:5]
del sys.argv[1:5]

# Every call that names a file, the listings of directories, and the calls
# that make processes and threads.
TRACED_CALLS = "%file,getdents64,getdents,clone,clone3,fork,vfork"

LEADING_PID = re.compile(r"^(\d+) ")
STARTED = re.compile(r"^\d+ (?:clone3?|v?fork)\(.*\) = (\d+)")
RESUMED_START = re.compile(r"^\d+ <\.\.\. (?:clone3?|v?fork) resumed>.* = (\d+)")
# An absolute path, or the path that strace -y shows for a descriptor.
PROC_ENTRY = re.compile(r"/proc/(\d+)")
# A path relative to a descriptor of /proc itself: openat(6</proc>, "123/stat").
PROC_RELATIVE = re.compile(r"</proc>, \"(\d+)")
PROC_LISTED = re.compile(r"^\d+ getdents(?:64)?\(\d+</proc>,")


def processes_of_the_run(lines):
    pids = set()
    for line in lines:
        for pattern in (LEADING_PID, STARTED, RESUMED_START):
            found = pattern.match(line)
            if found:
                pids.add(int(found.group(1)))
    return pids


def foreign_looks(lines):
    """The lines of the log that look at a process outside the run."""
    own = processes_of_the_run(lines)
    foreign = []
    for line in lines:
        pids = [int(pid) for pid in PROC_ENTRY.findall(line) + PROC_RELATIVE.findall(line)]
        if PROC_LISTED.match(line) or any(pid not in own for pid in pids):
            foreign.append(line)
    return foreign


class OwnProcesses(unittest.TestCase):
    def setUp(self):
        if not os.access(STRACE, os.X_OK):
            self.fail(f"strace is needed to run this test (Debian's strace package), not found at {STRACE}")
        self.directory = tempfile.TemporaryDirectory()
        self.notes = os.path.join(self.directory.name, "notes")
        self.homes = os.path.join(self.directory.name, "homes")
        os.mkdir(self.notes)
        os.mkdir(self.homes)

    def tearDown(self):
        self.directory.cleanup()

    def traced_run(self, command, changes, expected_status):
        """Runs `command` under strace; returns the lines of its log."""
        log = os.path.join(self.directory.name, "trace")
        env = {name: value for name, value in os.environ.items() if not name.startswith("TEST_")}
        env.update({"TMPDIR": self.homes, "SLOW_YOP_DIR": self.notes, "TEST_ALLOW_UNSTABLE": "1"})
        # LeakSanitizer stops the world with ptrace, which a traced process cannot.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        env.update(changes)
        finished = subprocess.run([STRACE, "-f", "-y", "-o", log, "-e", f"trace={TRACED_CALLS}", "--", *command],
                                  env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        self.assertEqual(finished.returncode, expected_status, finished.stdout + finished.stderr)
        with open(log) as text:
            lines = text.read().splitlines()
        self.assertTrue(processes_of_the_run(lines), "strace logged nothing")
        return lines

    def test_the_run_looks_only_at_its_own_processes(self):
        daemon = {"PROCESS_END_TOOL": SLOW_YOP, "SLOW_YOP_DAEMON": "1", "SLOW_YOP_QUICK": "any"}
        rows = [
            # Start and end of a run whose cases start tools and pipelines.
            ("passing run", [GOLDEN_YOP], {}, 0),
            ("listing", [GOLDEN_YOP, "--list"], {}, 0),
            # A failed verdict ends the run early.
            ("failing run", [GOLDEN_YOP, "--exact", "golden_setup"], {"YOP_BINARY": "/bin/false"}, 101),
            # A daemon in a session of its own, adopted and ended with the run.
            ("daemon ended at the run's end", [PROCESS_END_SUITE, "--exact", "ends_process"],
             {**daemon, "PROCESS_END_HOW": "return"}, 0),
            ("daemon ended by a case's exit", [PROCESS_END_SUITE, "--exact", "ends_process"],
             {**daemon, "PROCESS_END_HOW": "exit"}, 101),
        ]
        for name, command, changes, status in rows:
            with self.subTest(name):
                lines = self.traced_run(command, changes, status)
                foreign = foreign_looks(lines)
                self.assertFalse(foreign, f"{len(foreign)} calls look outside the run, the first:\n  " +
                                 "\n  ".join(line[:200] for line in foreign[:5]))
                if "SLOW_YOP_DAEMON" in changes:
                    daemons = [note for note in os.listdir(self.notes) if note.startswith("daemon.")]
                    self.assertEqual(len(daemons), 1, "the tool started no daemon")
                    for note in os.listdir(self.notes):
                        os.remove(os.path.join(self.notes, note))

    def test_a_look_at_a_foreign_process_is_seen(self):
        # The judge itself, on a log made up of what a table scan writes.
        lines = [
            "100 clone3({flags=CLONE_VM}, 88) = 101",
            "100 openat(AT_FDCWD</>, \"/proc\", O_RDONLY|O_DIRECTORY) = 6</proc>",
            "100 getdents64(6</proc>, 0x1 /* 3 entries */, 32768) = 80",
            "100 openat(6</proc>, \"1/stat\", O_RDONLY) = 7</proc/1/stat>",
            "100 openat(6</proc>, \"101/stat\", O_RDONLY) = 7</proc/101/stat>",
            "101 openat(AT_FDCWD</>, \"/proc/100/task\", O_RDONLY) = 8</proc/100/task>",
            "101 openat(AT_FDCWD</>, \"/proc/7/status\", O_RDONLY) = -1 ENOENT (No such file or directory)",
        ]
        self.assertEqual(foreign_looks(lines), [lines[2], lines[3], lines[6]])


if __name__ == "__main__":
    unittest.main()
