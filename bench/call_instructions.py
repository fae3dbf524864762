#!/usr/bin/env python3
"""Instructions per call of the engine's call road beside CPython's.

Run by hand (it is not a test):

    python3 bench/call_instructions.py                # build/host/kelb
    python3 bench/call_instructions.py --kelb other/build/host/kelb

Wall and processor times move by a factor of two on a loaded machine; the
instructions a program executes do not.  Each row runs one S file and one
Python program under valgrind's callgrind, each beside its baseline (the
same program without the measured calls), and divides the difference by
the number of calls: fib(20) makes 21,891 calls, the loops 10^5.  Both
sides print their result, and a row whose results differ fails the script.
Each work program also runs once outside valgrind, for its peak resident
memory (/usr/bin/time).
The ratio of instructions is not the ratio of times (the two interpreters
retire instructions at different rates), but it shows a change of the
call road at once and the same on every run.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import run  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = "/usr/bin/python3"

# key, label, calls, S set-up, S work, S baseline, Python set-up, work, baseline.
# A baseline does the row's work without the calls (the default row's adds
# i * 2.5 itself), so that the difference is the calls' own cost.
ROWS = [
    ("fib", "fib(20)", 21891,
     "fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)", "fib(20)", "fib(1)",
     "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)", "print(fib(20))",
     "print(fib(1))"),
    ("calls", "function(x) x + 1", 100000,
     "g <- function(x) x + 1\nh <- function(n) { for (i in 1:n) g(i); 0 }\n"
     "b <- function(n) { for (i in 1:n) 0; 0 }", "h(100000)", "b(100000)",
     "def g(x):\n    return x + 1\ndef h(n):\n    for i in range(1, n + 1):\n        g(i)\n"
     "    return 0\ndef b(n):\n    for i in range(1, n + 1):\n        pass\n    return 0",
     "print(h(100000))", "print(b(100000))"),
    ("default", "function(x, k = 2.5) x * k", 100000,
     "g <- function(x, k = 2.5) x * k\n"
     "h <- function(n) { s <- 0; for (i in 1:n) s <- s + g(i); s }\n"
     "b <- function(n) { s <- 0; for (i in 1:n) s <- s + i * 2.5; s }", "h(100000)", "b(100000)",
     "def g(x, k=2.5):\n    return x * k\n"
     "def h(n):\n    s = 0\n    for i in range(1, n + 1):\n        s = s + g(i)\n    return s\n"
     "def b(n):\n    s = 0\n    for i in range(1, n + 1):\n        s = s + i * 2.5\n    return s",
     "print(h(100000))", "print(b(100000))"),
]


def instructions(cmd, env, work):
    """Instructions executed by cmd, and what it printed."""
    out = os.path.join(work, "callgrind.out")
    p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + cmd,
                       env=env, capture_output=True, text=True)
    if p.returncode != 0 or "Problem" in p.stdout:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), p.stdout[-2000:], p.stderr[-2000:]))
    with open(out) as fh:
        m = re.search(r"^totals: (\d+)", fh.read(), re.M)
    os.remove(out)
    return int(m.group(1)), p.stdout.strip()


def number(text):
    """The number an S or Python program printed last ("[1] 6765" or "6765")."""
    return float(text.split()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--only", default="")
    a = ap.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed (Debian package valgrind)")
    kelb = os.path.abspath(a.kelb)
    home = os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    only = set(x for x in a.only.split(",") if x)
    work = tempfile.mkdtemp(prefix="kelb-calls-")
    failed = []
    print("%-30s %12s %12s %7s %7s %7s  %s" % ("calls of", "engine/call", "peer/call", "ratio",
                                               "eng MB", "peer MB", "result"))
    try:
        for key, label, calls, s_set, s_work, s_base, p_set, p_work, p_base in ROWS:
            if only and key not in only:
                continue
            per = {}
            results = {}
            peak = {}
            for side, setup, runs in (("s", s_set, (s_work, s_base)), ("p", p_set, (p_work, p_base))):
                counts = []
                for i, line in enumerate(runs):
                    path = os.path.join(work, "%s_%s_%d.%s" % (key, side, i, "S" if side == "s" else "py"))
                    with open(path, "w") as fh:
                        fh.write(setup + "\n" + line + "\n")
                    if side == "s":
                        proj = tempfile.mkdtemp(dir=work)
                        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj)
                        cmd = [kelb, "/BATCH", path]
                    else:
                        env = dict(os.environ)
                        cmd = [PEER, path]
                    n, text = instructions(cmd, env, work)
                    counts.append(n)
                    if i == 0:
                        results[side] = number(text)
                        peak[side] = run(cmd, env)[2] / 1024
                per[side] = (counts[0] - counts[1]) / calls
            same = results["s"] == results["p"]
            if not same:
                failed.append(label)
            print("%-30s %12.0f %12.0f %6.2fx %7.1f %7.1f  %g %s" % (
                label, per["s"], per["p"], per["s"] / per["p"], peak["s"], peak["p"], results["s"],
                "" if same else "DIFFERS from %g" % results["p"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        sys.exit("results differ: " + ", ".join(failed))


if __name__ == "__main__":
    main()
