#!/usr/bin/env python3
"""Soak of interrupted runs: runs a golden suite N times, each in a TMPDIR of its own;
every other run gets SIGINT, SIGTERM or SIGHUP at a random moment within the
median length of the uninterrupted runs so far, so that most of those signals
arrive while the run is still going. After each run it counts the homes left in
that TMPDIR and the processes still carrying the run's mark in their
environment, prints any run that left something or ended with status 101, and
finally the totals and how the runs ended (negative: by that signal).

Usage: tools/interrupt_soak.py SUITE RUNS [SUITE ARGUMENTS...]
A slow machine takes about a second per run. Not a CTest test: it runs long."""
import os, random, signal, subprocess, sys, tempfile, time, glob, collections, statistics

suite, runs = sys.argv[1], int(sys.argv[2])
extra = sys.argv[3:]
random.seed(12)
stats = collections.Counter()
leaked_homes = leaked_procs = 0

def marked(mark):
    found = []
    for env in glob.glob('/proc/[0-9]*/environ'):
        try:
            with open(env, 'rb') as f:
                if mark in f.read().split(b'\0'):
                    found.append(env)
        except OSError:
            pass
    return found

durations = []
for i in range(runs):
    tmp = tempfile.mkdtemp(prefix='soak-')
    mark = ('SOAK_MARK=%d_%d' % (os.getpid(), i)).encode()
    env = dict(os.environ, TMPDIR=tmp, SOAK_MARK=mark.decode().split('=', 1)[1])
    start = time.monotonic()
    out = open(tmp + '.out', 'w')
    p = subprocess.Popen([suite] + extra, env=env, stdout=out, stderr=subprocess.STDOUT)
    if i % 2 == 1:
        limit = statistics.median(durations) if durations else 0.2
        time.sleep(random.uniform(0, limit))
        sig = random.choice([signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
        p.send_signal(sig)
    status = p.wait(timeout=120)
    if i % 2 == 0:
        durations.append(time.monotonic() - start)
    stats['interrupted' if i % 2 else 'plain', status] += 1
    time.sleep(0.01)
    homes = os.listdir(tmp)
    procs = marked(mark)
    if homes or procs:
        print('run', i, 'status', status, 'homes', homes, 'processes', procs, flush=True)
    leaked_homes += len(homes)
    leaked_procs += len(procs)
    if (i + 1) % 50 == 0:
        print('after', i + 1, 'runs:', leaked_homes, 'homes and', leaked_procs, 'processes left so far', flush=True)
    out.close()
    if status == 101:
        print(open(tmp + '.out').read()[-3000:], flush=True)
    os.remove(tmp + '.out')
    subprocess.run(['rm', '-rf', tmp])
print('runs', runs, 'homes left', leaked_homes, 'processes left', leaked_procs)
for key, count in sorted(stats.items(), key=str):
    print(key, count)
