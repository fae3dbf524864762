#!/usr/bin/env python3
"""Side-by-side timings of the engine and CPython on the same work.

Run by hand (it is not a test: timings are never checked by ctest):

    python3 bench/side_by_side.py                 # build/host/kelb, 5 rounds
    python3 bench/side_by_side.py --rounds 9 --only fib,while
    python3 bench/side_by_side.py --kelb other/build/host/kelb --large

Each workload is one S file run as a single task (`kelb /BATCH file.S`)
and one Python program run by /usr/bin/python3 (Debian's CPython; numpy
for the two vector-kernel rows, skipped with a note when numpy cannot be
imported; scripts/setup.sh installs it).  Every program is timed as a whole process, and so is its
baseline: the same program without the measured work (start-up, library
loading and the set-up of the data).  The rounds alternate engine and
peer, workload and baseline, so that a change in the machine's load hits
both sides alike; the figure of a row is the median over the rounds of
the workload's time less its baseline's time in the same round.  Figures
below a millisecond are within the noise of a process start.

With --cpu each process is timed by the processor time it used (user and
system) instead of the wall clock: steadier on a loaded machine, but it
leaves out waiting for the disk (the commit row).

Rows of the list assignment at 10^5 elements ("--large") show whether the
cost per element stays flat (10^4 and 10^5 within 12x of each other);
they are left out by default because a quadratic engine needs minutes.

The commit row assigns 100 objects at top level in one task, so the
task's commit writes 100 objects to the project chapter; its peer writes
the same 100 values as one file with one fsync, one rename and one fsync
of the directory (one group commit).
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def children_cpu_ms():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (r.ru_utime + r.ru_stime) * 1000.0


def have_numpy():
    r = subprocess.run([PEER, "-c", "import numpy"], capture_output=True)
    return r.returncode == 0


# Each row: key, label, S set-up, S work, Python set-up, Python work.
# The work runs after the set-up in the same process; the baseline runs
# the set-up alone.  The S work hands its result to length() instead of
# assigning it at top level: a top-level assignment would also time the
# commit of the result to the project chapter, which has a row of its own.  Python work is wrapped in a function where the S work
# is, so that both sides use local variables.
def rows(large):
    r = []
    r.append(("scalar", "s <- s + i, 10^6, in a function",
              "f <- function(n) { s <- 0; for (i in 1:n) s <- s + i; s }",
              "invisible(length(f(1000000)))",
              "def f(n):\n    s = 0\n    for i in range(1, n + 1):\n        s = s + i\n    return s",
              "r = f(1000000)"))
    r.append(("calls", "10^6 calls of function(x) x + 1",
              "g <- function(x) x + 1\nh <- function(n) { for (i in 1:n) g(i); 0 }",
              "invisible(length(h(1000000)))",
              "def g(x):\n    return x + 1\ndef h(n):\n    for i in range(1, n + 1):\n        g(i)\n    return 0",
              "r = h(1000000)"))
    # fib(22) takes the peer under 3 ms, where a process start's noise
    # moves the ratio by a tenth; fib(25) is the same work four times over.
    for n, calls in ((22, "5.7x10^4"), (25, "2.4x10^5")):
        r.append(("fib" if n == 22 else "fib%d" % n, "fib(%d), %s calls" % (n, calls),
                  "fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)",
                  "invisible(length(fib(%d)))" % n,
                  "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)",
                  "r = fib(%d)" % n))
    r.append(("while", "while loop counting to 10^6",
              "f <- function(n) { i <- 0; while (i < n) i <- i + 1; i }",
              "invisible(length(f(1000000)))",
              "def f(n):\n    i = 0\n    while i < n:\n        i = i + 1\n    return i",
              "r = f(1000000)"))
    r.append(("xpre", "x[i] <- i, 10^5, preallocated",
              "f <- function(n) { x <- numeric(n); for (i in 1:n) x[i] <- i; x }",
              "invisible(length(f(100000)))",
              "def f(n):\n    x = [0.0] * n\n    for i in range(1, n + 1):\n        x[i - 1] = i\n    return x",
              "r = f(100000)"))
    r.append(("xgrow", "x[i] <- i, 10^5, growing",
              "f <- function(n) { x <- numeric(0); for (i in 1:n) x[i] <- i; x }",
              "invisible(length(f(100000)))",
              "def f(n):\n    x = []\n    for i in range(1, n + 1):\n        x.append(i)\n    return x",
              "r = f(100000)"))
    sizes = [10000, 100000] if large else [10000]
    for n in sizes:
        e = "10^4" if n == 10000 else "10^5"
        r.append(("lpre" + e[-1], "l[[i]] <- i, %s, preallocated list" % e,
                  "f <- function(n) { l <- vector(\"list\", n); for (i in 1:n) l[[i]] <- i; l }",
                  "invisible(length(f(%d)))" % n,
                  "def f(n):\n    l = [None] * n\n    for i in range(1, n + 1):\n        l[i - 1] = i\n    return l",
                  "r = f(%d)" % n))
    for n in sizes:
        e = "10^4" if n == 10000 else "10^5"
        r.append(("lapp" + e[-1], "l[[length(l) + 1]] <- i, %s" % e,
                  "f <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; l }",
                  "invisible(length(f(%d)))" % n,
                  "def f(n):\n    l = []\n    for i in range(1, n + 1):\n        l.append(i)\n    return l",
                  "r = f(%d)" % n))
    # The kernel rows keep their data in the session frame (frame 0) and
    # leave a small value as the last one of both runs, so that neither the
    # task's commit (an 80 MB object written to the project chapter) nor
    # the session's copy of the last value is timed: only the kernel.
    r.append(("rev", "rev(x), x of 10^7 doubles (numpy)",
              "assign(\"x\", as.double(1:10000000), frame = 0)\ninvisible(0)",
              "invisible(length(rev(x)))",
              "import numpy\nx = numpy.arange(1, 10000001, dtype=numpy.float64)",
              "y = x[::-1].copy()"))
    r.append(("c", "c() of 100 x 10^5 doubles (numpy)",
              "assign(\"v\", as.double(1:100000), frame = 0)\ninvisible(0)",
              "invisible(length(c(" + ", ".join(["v"] * 100) + ")))",
              "import numpy\nv = numpy.arange(1, 100001, dtype=numpy.float64)",
              "y = numpy.concatenate([v] * 100)"))
    commit_s = "\n".join("x%d <- %d" % (i, i) for i in range(1, 101))
    commit_py = (
        "import os, pickle\n"
        "d = os.environ['PEER_DIR']\n"
        "objs = {'x%d' % i: float(i) for i in range(1, 101)}\n"
        "t = os.path.join(d, '.group.tmp')\n"
        "with open(t, 'wb') as fh:\n"
        "    pickle.dump(objs, fh)\n"
        "    fh.flush()\n"
        "    os.fsync(fh.fileno())\n"
        "os.rename(t, os.path.join(d, 'group'))\n"
        "fd = os.open(d, os.O_RDONLY)\n"
        "os.fsync(fd)\n"
        "os.close(fd)")
    r.append(("commit", "100 assignments in one task (the commit)",
              "invisible(0)", commit_s,
              "import os, pickle", commit_py))
    # Reads of a preallocated list, one at a computed index: each read
    # must cost the same however long the list is.
    for n in sizes:
        e = "10^4" if n == 10000 else "10^5"
        r.append(("lread" + e[-1], "s + l[[i]] + l[[n + 1 - i]], %s, preallocated list" % e,
                  "f <- function(n) { l <- vector(\"list\", n); for (i in 1:n) l[[i]] <- i; "
                  "s <- 0; for (i in 1:n) s <- s + l[[i]] + l[[n + 1 - i]]; s }",
                  "invisible(length(f(%d)))" % n,
                  "def f(n):\n    l = [None] * n\n    for i in range(1, n + 1):\n        l[i - 1] = i\n"
                  "    s = 0\n    for i in range(1, n + 1):\n        s = s + l[i - 1] + l[n - i]\n    return s",
                  "r = f(%d)" % n))
    return r


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None, help="S_HOME (default: beside the kelb binary's build)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--only", default="", help="comma-separated row keys")
    ap.add_argument("--large", action="store_true", help="add the 10^5 list rows")
    ap.add_argument("--cpu", action="store_true",
                    help="processor time of each process instead of wall time (steadier on a busy machine)")
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    home = a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    numpy = have_numpy()
    work = tempfile.mkdtemp(prefix="kelb-side-")
    only = set(x for x in a.only.split(",") if x)

    def run(cmd, env):
        t = time.perf_counter()
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        out, err = p.communicate()
        dt = (time.perf_counter() - t) * 1000.0
        # The child is reaped by communicate(); its processor time is in
        # the children's totals of this process.
        if p.returncode != 0 or "Problem" in out or "Error" in err:
            sys.exit("failed: %s\n%s%s" % (" ".join(cmd), out[-2000:], err[-2000:]))
        if a.cpu:
            used = children_cpu_ms()
            dt, run.cpu_seen = used - run.cpu_seen, used
        return dt
    run.cpu_seen = children_cpu_ms()

    # Both sides run their numerical library on one thread: an idle pool of
    # threads spinning at start-up would otherwise be counted as the work's
    # processor time (the vector rows here use no threads of their own).
    one_thread = {"OPENBLAS_NUM_THREADS": "1", "OMP_NUM_THREADS": "1"}

    def engine(path):
        proj = tempfile.mkdtemp(dir=work)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj, **one_thread)
        try:
            return run([kelb, "/BATCH", path], env)
        finally:
            shutil.rmtree(proj, ignore_errors=True)

    def peer(path):
        d = tempfile.mkdtemp(dir=work)
        env = dict(os.environ, PEER_DIR=d, **one_thread)
        try:
            return run([PEER, path], env)
        finally:
            shutil.rmtree(d, ignore_errors=True)

    print("engine %s, peer %s, %d rounds, medians of %s, start-up and set-up subtracted"
          % (kelb, PEER, a.rounds, "processor time" if a.cpu else "wall time"))
    print("%-42s %10s %10s %9s" % ("work", "engine ms", "peer ms", "ratio"))
    try:
        for key, label, s_set, s_work, p_set, p_work in rows(a.large):
            if only and key not in only:
                continue
            if "numpy" in p_set and not numpy:
                print("%-42s %10s %10s %9s" % (label, "-", "-", "skipped: no numpy"))
                continue
            files = {}
            for name, text in (("s_base.S", s_set + "\n"), ("s_work.S", s_set + "\n" + s_work + "\n"),
                               ("p_base.py", p_set + "\n"), ("p_work.py", p_set + "\n" + p_work + "\n")):
                files[name] = os.path.join(work, key + "_" + name)
                with open(files[name], "w") as fh:
                    fh.write(text)
            t = {k: [] for k in files}
            for _ in range(a.rounds):
                t["s_work.S"].append(engine(files["s_work.S"]))
                t["p_work.py"].append(peer(files["p_work.py"]))
                t["s_base.S"].append(engine(files["s_base.S"]))
                t["p_base.py"].append(peer(files["p_base.py"]))
            # The median of the rounds' differences: each round's workload
            # and baseline ran next to each other, under the same load.
            e = max(statistics.median(a - b for a, b in zip(t["s_work.S"], t["s_base.S"])), 0.0)
            p = max(statistics.median(a - b for a, b in zip(t["p_work.py"], t["p_base.py"])), 0.0)
            ratio = ("%8.1fx" % (e / p)) if p > 0.01 else "    n/a"
            print("%-42s %10.1f %10.2f %9s" % (label, e, p, ratio), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
