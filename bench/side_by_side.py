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

Every row prints its result (length and sum) and the peak resident size
of both sides' work processes; a result that differs from the peer's
fails the script.  The list rows run at 10^4 and 10^5 elements, which
shows whether the cost per element stays flat; --large adds the list
reads at 10^5.

The commit row assigns 1,000 objects at top level in one task, so the
task's commit writes 1,000 objects to the project chapter; its peer writes
the same 1,000 values as one file with one fsync, one rename and one fsync
of the directory (one group commit).  The commit2 row commits 1,000
objects twice in one task (synchronize() between), against two group
commits.  The commitfloor row runs the same
work against a peer that writes the 1,000 values as 1,000 files with the
durability of the engine's commit: what one file per object costs on the
disk at hand, whatever the engine does.  The engine's commit puts the
small objects' images into its journal, whose one flush makes them durable,
and writes each object's file once under its name; the journal then rests
while the system runs (after a restart the files are written again from
it), and the next commit carries it into its own journal, so that nothing
flushes the files themselves (commit2 shows it).  Run it
beside a writer (`dd if=/dev/zero of=FILE bs=1M count=400 conv=notrunc` in
a loop) to see the busy machine.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
GNU_TIME = "/usr/bin/time"  # Debian's time package


def have_numpy():
    r = subprocess.run([PEER, "-c", "import numpy"], capture_output=True)
    return r.returncode == 0


# Each row: key, label, S set-up, S work, Python set-up, Python work.
# The work runs after the set-up in the same process; the baseline runs
# the set-up alone.  The S work hands its result to report(), which prints
# its length and sum, instead of assigning it at top level: a top-level
# assignment would also time the commit of the result to the project
# chapter, which has a row of its own.  The peer prints the same two
# numbers, and a row whose numbers differ fails the script (an integer
# overflow to NA is a wrong result, not a fast one).  Python work is
# wrapped in a function where the S work is, so that both sides use local
# variables.  Integer literals are integers in S: loop indices of 1:n and
# constants like 0 or 1 are integers, accumulators that meet a double are
# doubles, as in users' code.
S_REPORT = ("report <- function(r) cat(length(r), "
            "format(sum(as.double(unlist(r))), digits = 15), \"\\n\")")
PY_REPORT = ("def report(r):\n"
             "    if hasattr(r, 'sum'):  # a numpy array, summed by numpy\n"
             "        print(len(r), repr(float(r.sum())))\n"
             "        return\n"
             "    r = list(r) if hasattr(r, '__len__') else [r]\n"
             "    print(len(r), repr(float(sum(r))))")


def rows(large):
    r = []

    def loop(key, label, s_def, s_call, p_def, p_call):
        r.append((key, label, S_REPORT + "\n" + s_def, "report(%s)" % s_call,
                  PY_REPORT + "\n" + p_def, "report(%s)" % p_call))

    loop("scalar", "s <- s + i, s double, 10^6, in a function",
         "f <- function(n) { s <- 0.5; for (i in 1:n) s <- s + i; s }", "f(1000000)",
         "def f(n):\n    s = 0.5\n    for i in range(1, n + 1):\n        s = s + i\n    return s",
         "f(1000000)")
    loop("scalarh", "s <- s + i * 0.5, s <- 0 first, 10^6",
         "f <- function(n) { s <- 0; for (i in 1:n) s <- s + i * 0.5; s }", "f(1000000)",
         "def f(n):\n    s = 0\n    for i in range(1, n + 1):\n        s = s + i * 0.5\n    return s",
         "f(1000000)")
    loop("scalari", "s <- s + i %% 2, all integer, 10^6",
         "f <- function(n) { s <- 0; for (i in 1:n) s <- s + i %% 2; s }", "f(1000000)",
         "def f(n):\n    s = 0\n    for i in range(1, n + 1):\n        s = s + i % 2\n    return s",
         "f(1000000)")
    loop("calls", "10^6 calls of function(x) x + 1",
         "g <- function(x) x + 1\nh <- function(n) { for (i in 1:n) g(i); 0 }", "h(1000000)",
         "def g(x):\n    return x + 1\ndef h(n):\n    for i in range(1, n + 1):\n        g(i)\n    return 0",
         "h(1000000)")
    loop("default", "10^6 calls of function(x, k = 2.5) x * k",
         "g <- function(x, k = 2.5) x * k\n"
         "h <- function(n) { s <- 0; for (i in 1:n) s <- s + g(i); s }", "h(1000000)",
         "def g(x, k=2.5):\n    return x * k\n"
         "def h(n):\n    s = 0\n    for i in range(1, n + 1):\n        s = s + g(i)\n    return s",
         "h(1000000)")
    # The brief's form of a call with a default: an integer and the
    # default 2 added (an integer), summed into a double.
    loop("defadd", "10^6 calls of function(x, y = 2) x + y",
         "f <- function(x, y = 2) x + y\n"
         "h <- function(n) { s <- 0.5; for (i in 1:n) s <- s + f(i); s }", "h(1000000)",
         "def f(x, y=2):\n    return x + y\n"
         "def h(n):\n    s = 0.5\n    for i in range(1, n + 1):\n        s = s + f(i)\n    return s",
         "h(1000000)")
    loop("unary", "s <- s + -i, s <- 0.5 first, 10^6",
         "f <- function(n) { s <- 0.5; for (i in 1:n) s <- s + -i; s }", "f(1000000)",
         "def f(n):\n    s = 0.5\n    for i in range(1, n + 1):\n        s = s + -i\n    return s",
         "f(1000000)")
    # fib(22) takes the peer under 3 ms, where a process start's noise
    # moves the ratio by a tenth; fib(25) is the same work four times over.
    for n, calls in ((22, "5.7x10^4"), (25, "2.4x10^5")):
        loop("fib" if n == 22 else "fib%d" % n, "fib(%d), %s calls" % (n, calls),
             "fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)", "fib(%d)" % n,
             "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)", "fib(%d)" % n)
    # n given as 1e6 is a double, so i < n and i + 1 meet both modes.
    loop("while", "while (i < n) i <- i + 1, n = 1e6",
         "f <- function(n) { i <- 0; while (i < n) i <- i + 1; i }", "f(1e6)",
         "def f(n):\n    i = 0\n    while i < n:\n        i = i + 1\n    return i", "f(1e6)")
    loop("sapply", "sapply(1:n, function(x) x * 2.5), 10^6",
         "f <- function(n) sapply(1:n, function(x) x * 2.5)", "f(1000000)",
         "def f(n):\n    return [x * 2.5 for x in range(1, n + 1)]", "f(1000000)")
    loop("xpre", "x[i] <- i, 10^6, preallocated",
         "f <- function(n) { x <- numeric(n); for (i in 1:n) x[i] <- i; x }", "f(1000000)",
         "def f(n):\n    x = [0.0] * n\n    for i in range(1, n + 1):\n        x[i - 1] = i\n    return x",
         "f(1000000)")
    loop("xgrow", "x[i] <- i, 10^5, growing",
         "f <- function(n) { x <- numeric(0); for (i in 1:n) x[i] <- i; x }", "f(100000)",
         "def f(n):\n    x = []\n    for i in range(1, n + 1):\n        x.append(i)\n    return x",
         "f(100000)")
    sizes = [10000, 100000]
    # The list rows at both sizes: key, label, S function, Python function.
    lists = [("lpre", "l[[i]] <- i, %s, preallocated list",
              "f <- function(n) { l <- vector(\"list\", n); for (i in 1:n) l[[i]] <- i; l }",
              "def f(n):\n    l = [None] * n\n    for i in range(1, n + 1):\n        l[i - 1] = i\n    return l"),
             ("lapp", "l[[length(l) + 1]] <- i, %s",
              "f <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; l }",
              "def f(n):\n    l = []\n    for i in range(1, n + 1):\n        l.append(i)\n    return l")]
    for key, label, s_def, p_def in lists:
        for n in sizes:
            e = "10^4" if n == 10000 else "10^5"
            loop(key + e[-1], label % e, s_def, "f(%d)" % n, p_def, "f(%d)" % n)
    # The append at 10^6 shows its memory: a list grown by one element at
    # a time must not keep the lists it outgrew.
    loop("lapp6", "l[[length(l) + 1]] <- i, 10^6", lists[1][2], "f(1000000)", lists[1][3], "f(1000000)")
    # A call with 10^5 arguments, passed on through "..." to list(): its
    # cost must grow with the number of arguments, as c()'s does.
    loop("dots5", "f(...) list(...) called with 10^5 arguments",
         "f <- function(...) list(...)\nl <- as.list(1:100000)", "do.call(\"f\", l)",
         "def f(*a):\n    return list(a)\nl = list(range(1, 100001))", "f(*l)")
    # The kernel rows keep their data in the session frame (frame 0) and
    # leave a small value as the last one of both runs, so that neither the
    # task's commit (an 80 MB object written to the project chapter) nor
    # the session's copy of the last value is timed: only the kernel.  Their
    # check reads the length and the two ends (first + 2 x last tells the
    # order), not a sum, which would cost as much as the kernel.
    s_ends = ("ends <- function(r) cat(length(r), "
              "format(r[1] + 2 * r[length(r)], digits = 15), \"\\n\")")
    p_ends = "def ends(r):\n    print(len(r), repr(float(r[0] + 2 * r[-1])))"
    r.append(("rev", "rev(x), x of 10^7 doubles (numpy)",
              s_ends + "\nassign(\"x\", as.double(1:10000000), frame = 0)\ninvisible(0)",
              "ends(rev(x))",
              p_ends + "\nimport numpy\nx = numpy.arange(1, 10000001, dtype=numpy.float64)",
              "ends(x[::-1].copy())"))
    r.append(("c", "c() of 100 x 10^5 doubles (numpy)",
              s_ends + "\nassign(\"v\", as.double(1:100000), frame = 0)\ninvisible(0)",
              "ends(c(" + ", ".join(["v"] * 100) + "))",
              p_ends + "\nimport numpy\nv = numpy.arange(1, 100001, dtype=numpy.float64)",
              "ends(numpy.concatenate([v] * 100))"))
    # Arithmetic on a vector with names against the same vector without:
    # the names are carried into each result, which must cost no copy of
    # them.  100 products of 10^5 doubles each, so that the work stands
    # above the noise of a process start; the peer has no names.  The
    # operand is kept in the session frame, so that no commit is timed.
    for key, named in (("named", True), ("unnamed", False)):
        r.append((key, "100 x (x * 2), 10^5 doubles%s (numpy)" % (" with names" if named else ""),
                  S_REPORT + "\nmk <- function() { y <- as.double(1:100000)\n" +
                  ("names(y) <- paste(\"n\", 1:100000, sep = \"\")\n" if named else "") +
                  "y }\nassign(\"x\", mk(), frame = 0)\n"
                  "f <- function(x) { for (k in 1:100) r <- x * 2; r }\ninvisible(0)",
                  "report(f(x))",
                  PY_REPORT + "\nimport numpy\nx = numpy.arange(1, 100001, dtype=numpy.float64)\n"
                  "def f(x):\n    for k in range(100):\n        r = x * 2\n    return r",
                  "report(f(x))"))
    # The memory of order(): 10^7 distinct doubles in a scrambled order
    # (a step of 7919 through the residues), the peer numpy's stable
    # argsort, 1-based.
    r.append(("order", "order(x), x of 10^7 doubles (numpy)",
              s_ends + "\nassign(\"x\", (as.double(1:10000000) * 7919) %% 10000000 + 0.5, frame = 0)\ninvisible(0)",
              "ends(order(x))",
              p_ends + "\nimport numpy\nx = (numpy.arange(1, 10000001, dtype=numpy.float64) * 7919) % 10000000 + 0.5",
              "ends(numpy.argsort(x, kind='stable') + 1)"))
    commit_s = "\n".join("x%d <- %d" % (i, i) for i in range(1, 1001)) + "\nreport(x1000)"
    commit_py = (
        "import os, pickle\n"
        "d = os.environ['PEER_DIR']\n"
        "objs = {'x%d' % i: float(i) for i in range(1, 1001)}\n"
        "t = os.path.join(d, '.group.tmp')\n"
        "with open(t, 'wb') as fh:\n"
        "    pickle.dump(objs, fh)\n"
        "    fh.flush()\n"
        "    os.fsync(fh.fileno())\n"
        "os.rename(t, os.path.join(d, 'group'))\n"
        "fd = os.open(d, os.O_RDONLY)\n"
        "os.fsync(fd)\n"
        "os.close(fd)\n"
        "report(objs['x1000'])")
    r.append(("commit", "1000 assignments in one task (the commit)",
              S_REPORT + "\ninvisible(0)", commit_s,
              PY_REPORT + "\nimport os, pickle", commit_py))
    # Two such commits in a row (synchronize() commits what the task has
    # assigned so far): the second finds the first's journal of images,
    # which it carries into its own instead of flushing the first's files;
    # the peer makes its one group commit twice.
    commit2_s = ("\n".join("x%d <- %d" % (i, i) for i in range(1, 1001)) + "\nsynchronize()\n" +
                 "\n".join("x%d <- %d" % (i, i + 1) for i in range(1, 1001)) + "\nreport(x1000)")
    commit2_py = (
        "import os, pickle\n"
        "d = os.environ['PEER_DIR']\n"
        "def commit(objs):\n"
        "    t = os.path.join(d, '.group.tmp')\n"
        "    with open(t, 'wb') as fh:\n"
        "        pickle.dump(objs, fh)\n"
        "        fh.flush()\n"
        "        os.fsync(fh.fileno())\n"
        "    os.rename(t, os.path.join(d, 'group'))\n"
        "    fd = os.open(d, os.O_RDONLY)\n"
        "    os.fsync(fd)\n"
        "    os.close(fd)\n"
        "commit({'x%d' % i: float(i) for i in range(1, 1001)})\n"
        "objs = {'x%d' % i: float(i + 1) for i in range(1, 1001)}\n"
        "commit(objs)\n"
        "report(objs['x1000'])")
    r.append(("commit2", "two commits of 1000 assignments, one task",
              S_REPORT + "\ninvisible(0)", commit2_s,
              PY_REPORT + "\nimport os, pickle", commit2_py))
    # The floor of a commit that keeps one file per object: the peer makes
    # the 1,000 files as the engine's commit does, each created under a
    # temporary name, all their data flushed before the first rename (by
    # threads, so that the file system's journal serves many at once), a
    # journal of the renames flushed and named first, the renames, and the
    # flushes of the directory; no object format, no evaluation.
    floor_py = (
        "import os, pickle\n"
        "from concurrent.futures import ThreadPoolExecutor\n"
        "d = os.environ['PEER_DIR']\n"
        "def dsync():\n"
        "    fd = os.open(d, os.O_RDONLY)\n"
        "    os.fsync(fd)\n"
        "    os.close(fd)\n"
        "objs = {'x%d' % i: float(i) for i in range(1, 1001)}\n"
        "fds, temps = [], []\n"
        "for k, v in objs.items():\n"
        "    t = os.path.join(d, '___t' + k)\n"
        "    fd = os.open(t, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o666)\n"
        "    os.write(fd, pickle.dumps(v))\n"
        "    fds.append(fd)\n"
        "    temps.append((t, os.path.join(d, k)))\n"
        "with ThreadPoolExecutor(16) as pool:\n"
        "    list(pool.map(os.fdatasync, fds))\n"
        "for fd in fds:\n"
        "    os.close(fd)\n"
        "j = os.path.join(d, '___j')\n"
        "fd = os.open(j, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)\n"
        "os.write(fd, ''.join('r %s %s\\n' % p for p in temps).encode())\n"
        "os.fsync(fd)\n"
        "os.close(fd)\n"
        "os.rename(j, os.path.join(d, '___commit'))\n"
        "dsync()\n"
        "for a, b in temps:\n"
        "    os.rename(a, b)\n"
        "dsync()\n"
        "os.unlink(os.path.join(d, '___commit'))\n"
        "dsync()\n"
        "report(objs['x1000'])")
    r.append(("commitfloor", "the same, peer: 1000 files (same durability)",
              S_REPORT + "\ninvisible(0)", commit_s,
              PY_REPORT + "\nimport os, pickle", floor_py))
    # Reads of a preallocated list, one at a computed index: each read
    # must cost the same however long the list is.  The sum is a double:
    # at 10^5 an integer one would overflow to NA.
    for n in sizes if large else [10000]:
        e = "10^4" if n == 10000 else "10^5"
        loop("lread" + e[-1], "s + l[[i]] + l[[n + 1 - i]], %s, s double" % e,
             "f <- function(n) { l <- vector(\"list\", n); for (i in 1:n) l[[i]] <- i; "
             "s <- 0.5; for (i in 1:n) s <- s + l[[i]] + l[[n + 1 - i]]; s }",
             "f(%d)" % n,
             "def f(n):\n    l = [None] * n\n    for i in range(1, n + 1):\n        l[i - 1] = i\n"
             "    s = 0.5\n    for i in range(1, n + 1):\n        s = s + l[i - 1] + l[n - i]\n    return s",
             "f(%d)" % n)
    # Stores of one string into a preallocated character vector: each store
    # must cost the same however long the vector is.  The check is the
    # length and the number of characters.
    s_chars = "report <- function(r) cat(length(r), sum(nchar(r)), \"\\n\")"
    p_chars = "def report(r):\n    print(len(r), repr(float(sum(len(s) for s in r))))"
    for n in (20000, 200000):
        e = "2x10^4" if n == 20000 else "2x10^5"
        r.append(("cstore" + e[-1], "v[i] <- \"abc\", %s, preallocated character" % e,
                  s_chars + "\nf <- function(n) { v <- character(n); for (i in 1:n) v[i] <- \"abc\"; v }",
                  "report(f(%d))" % n,
                  p_chars + "\ndef f(n):\n    v = [''] * n\n    for i in range(1, n + 1):\n"
                  "        v[i - 1] = 'abc'\n    return v",
                  "report(f(%d))" % n))
    # A data frame of 3x10^4 rows and 5 columns (integers, halves, strings)
    # written as quoted comma-separated text (write_table_row).
    r.append(write_table_row("wtable", "write.table, 3x10^4 x 5 data frame (pandas)", 30000))
    # A comma-separated file of 10^6 rows and 5 columns (integers, halves,
    # strings, integers, one repeated string) read with its header; the
    # peer is pandas' read_csv.  The set-up writes the file on both sides.
    # The check: the rows and the sum of the three number columns.
    n = 1000000
    r_s = ("f <- tempfile()\nwriteLines(c(\"a,b,c,d,e\", paste(1:%d, (1:%d) + 0.5, paste(\"s\", 1:%d, sep = \"\"), "
           "%d - 1:%d, \"x\", sep = \",\")), f)\n"
           "sums <- function(d) cat(nrow(d), format(sum(d$a) + sum(d$b) + sum(d$d), digits = 15), \"\\n\")"
           % (n, n, n, n, n))
    r_p = ("import os, pandas\nf = os.path.join(os.environ['PEER_DIR'], 'r.csv')\n"
           "with open(f, 'w') as fh:\n    fh.write('a,b,c,d,e\\n')\n"
           "    fh.writelines('%%d,%%s,s%%d,%%d,x\\n' %% (i, repr(i + 0.5), i, %d - i) for i in range(1, %d + 1))\n"
           "def sums(d):\n    print(len(d), repr(float(d.a.sum() + d.b.sum() + d.d.sum())))" % (n, n))
    r.append(("rtable", "read.table, 10^6 x 5 comma-separated (pandas)", r_s,
              "sums(read.table(f, header = T, sep = \",\"))", r_p, "sums(pandas.read_csv(f))"))
    return r


def write_table_row(key, label, n):
    """The row of a data frame of n rows and 5 columns (integers, halves,
    strings) written as quoted comma-separated text; the peer is pandas'
    to_csv with the same quoting (strings and row names quoted, numbers
    not).  The check reads the file back: its lines and their characters."""
    w_s = ("f <- tempfile()\nd <- data.frame(a = 1:%d, b = (1:%d) + 0.5, c = paste(\"s\", 1:%d, sep = \"\"), "
           "d = %d:1, e = rep(\"x y\", %d))\n"
           "back <- function(f) { r <- readLines(f); cat(length(r), sum(nchar(r)), \"\\n\") }" % (n, n, n, n, n))
    w_p = ("import csv, os, pandas\nf = os.path.join(os.environ['PEER_DIR'], 'w.csv')\n"
           "d = pandas.DataFrame({'a': range(1, %d + 1), 'b': [i + 0.5 for i in range(1, %d + 1)], "
           "'c': ['s%%d' %% i for i in range(1, %d + 1)], 'd': range(%d, 0, -1), 'e': ['x y'] * %d}, "
           "index=[str(i) for i in range(1, %d + 1)])\n"
           "def back(f):\n    with open(f) as fh:\n        r = fh.read().splitlines()\n"
           "    print(len(r), repr(float(sum(len(x) for x in r))))" % (n, n, n, n, n, n))
    return (key, label, w_s, "write.table(d, f, sep = \",\")\nback(f)", w_p,
            "d.to_csv(f, quoting=csv.QUOTE_NONNUMERIC, index_label=False)\nback(f)")


def same_result(a, b):
    """The two printed results (length and sum) agree: equal lengths, sums
    within a relative 1e-12 (the order of a sum may differ); NA or any
    text that is no number never agrees."""
    x, y = a.split(), b.split()
    if len(x) != 2 or len(y) != 2 or x[0] != y[0]:
        return False
    try:
        u, v = float(x[1]), float(y[1])
    except ValueError:
        return False
    if u != u or v != v:
        return False
    return abs(u - v) <= 1e-12 * max(abs(u), abs(v), 1.0)


class ProcessFailed(Exception):
    """A work or baseline process that failed or printed an error."""


def whole_process(cmd, env, cpu):
    """Time, peak resident size (MB) and standard output of one process.
    The program runs under GNU time, which gives its peak: a child of
    this script would count this script's own size, copied at the fork,
    as its peak.  The processor time (cpu) is that of the wait for GNU
    time, which holds its child's (to the microsecond; GNU time's own
    figure is in hundredths of a second)."""
    with tempfile.TemporaryFile(mode="w+") as out, tempfile.TemporaryFile(mode="w+") as err, \
            tempfile.NamedTemporaryFile(mode="w+") as peak:
        t = time.perf_counter()
        p = subprocess.Popen([GNU_TIME, "-o", peak.name, "-f", "%M"] + cmd, env=env,
                             stdout=out, stderr=err, text=True)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        dt = (time.perf_counter() - t) * 1000.0
        out.seek(0)
        err.seek(0)
        o, e = out.read(), err.read()
        peak.seek(0)
        kb = float(peak.read().split()[-1])
    if p.returncode != 0 or "Problem" in o or "Error" in e:
        raise ProcessFailed("%s\n%s%s" % (" ".join(cmd), o[-2000:], e[-2000:]))
    if cpu:
        dt = (usage.ru_utime + usage.ru_stime) * 1000.0
    return dt, kb / 1024.0, o.strip()


def sides(kelb, home, work, cpu, one_thread=True):
    """The engine's and the peer's runner of one program file, each giving
    what whole_process gives; the engine runs in a project of its own, the
    peer with a directory of its own in PEER_DIR, both under work."""
    # Both sides run their numerical library on one thread: an idle pool of
    # threads spinning at start-up would otherwise be counted as the work's
    # processor time (the vector rows here use no threads of their own).
    # one_thread False leaves the threads as the environment has them.
    one_thread = {"OPENBLAS_NUM_THREADS": "1", "OMP_NUM_THREADS": "1"} if one_thread else {}

    def engine(path):
        proj = tempfile.mkdtemp(dir=work)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj, **one_thread)
        try:
            return whole_process([kelb, "/BATCH", path], env, cpu)
        finally:
            shutil.rmtree(proj, ignore_errors=True)

    def peer(path):
        d = tempfile.mkdtemp(dir=work)
        env = dict(os.environ, PEER_DIR=d, **one_thread)
        try:
            return whole_process([PEER, path], env, cpu)
        finally:
            shutil.rmtree(d, ignore_errors=True)

    return engine, peer


def alternate(files, rounds, engine, peer):
    """The rounds of one row over files["s_work.S"], ["p_work.py"],
    ["s_base.S"] and ["p_base.py"], alternating engine and peer, workload
    and baseline, so that a change in the machine's load hits both sides
    alike: the medians of the rounds' workload less baseline (engine,
    peer), the largest peaks of the two work processes, and the outputs of
    the engine's and the peer's work in each round."""
    t = {k: [] for k in files}
    mem = {"s_work.S": [], "p_work.py": []}
    outs = {"s_work.S": [], "p_work.py": []}
    for _ in range(rounds):
        for name, side in (("s_work.S", engine), ("p_work.py", peer), ("s_base.S", engine), ("p_base.py", peer)):
            dt, mb, out = side(files[name])
            t[name].append(dt)
            if name in mem:
                mem[name].append(mb)
                outs[name].append(out)
    # The median of the rounds' differences: each round's workload and
    # baseline ran next to each other, under the same load.
    e = max(statistics.median(x - y for x, y in zip(t["s_work.S"], t["s_base.S"])), 0.0)
    p = max(statistics.median(x - y for x, y in zip(t["p_work.py"], t["p_base.py"])), 0.0)
    return e, p, max(mem["s_work.S"]), max(mem["p_work.py"]), outs["s_work.S"], outs["p_work.py"]


def command_line(description, rounds, more=None):
    """The options of a side-by-side table (--kelb, --home, --rounds, --only,
    --cpu, and those more adds to the parser), parsed: the options, the
    engine's absolute path and its S_HOME."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None, help="S_HOME (default: beside the kelb binary's build)")
    ap.add_argument("--rounds", type=int, default=rounds)
    ap.add_argument("--only", default="", help="comma-separated row keys")
    ap.add_argument("--cpu", action="store_true",
                    help="processor time of each process instead of wall time (steadier on a busy machine)")
    if more:
        more(ap)
    a = ap.parse_args()
    if not os.path.exists(GNU_TIME):
        sys.exit("needs GNU time (%s): apt-get install time" % GNU_TIME)
    kelb = os.path.abspath(a.kelb)
    return a, kelb, a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")


def main():
    a, kelb, home = command_line(__doc__.split("\n")[0], 5, lambda ap: ap.add_argument(
        "--large", action="store_true", help="add the list reads at 10^5"))
    numpy = have_numpy()
    work = tempfile.mkdtemp(prefix="kelb-side-")
    only = set(x for x in a.only.split(",") if x)

    engine, peer = sides(kelb, home, work, a.cpu)

    print("engine %s, peer %s, %d rounds, medians of %s, start-up and set-up subtracted"
          % (kelb, PEER, a.rounds, "processor time" if a.cpu else "wall time"))
    print("%-44s %10s %10s %7s %8s %8s  %s"
          % ("work", "engine ms", "peer ms", "ratio", "eng MB", "peer MB", "result"))
    failed = []
    try:
        for key, label, s_set, s_work, p_set, p_work in rows(a.large):
            if only and key not in only:
                continue
            if "numpy" in p_set and not numpy:
                print("%-44s %10s %10s %7s" % (label, "-", "-", "skipped: no numpy"))
                continue
            files = {}
            for name, text in (("s_base.S", s_set + "\n"), ("s_work.S", s_set + "\n" + s_work + "\n"),
                               ("p_base.py", p_set + "\n"), ("p_work.py", p_set + "\n" + p_work + "\n")):
                files[name] = os.path.join(work, key + "_" + name)
                with open(files[name], "w") as fh:
                    fh.write(text)
            try:
                e, p, me, mp, eo, po = alternate(files, a.rounds, engine, peer)
            except ProcessFailed as failure:
                sys.exit("failed: %s" % failure)
            eo, po = set(eo), set(po)
            ratio = ("%6.1fx" % (e / p)) if p > 0.01 else "   n/a"
            ok = len(eo) == 1 and len(po) == 1 and same_result(next(iter(eo)), next(iter(po)))
            if not ok:
                failed.append(key)
            shown = next(iter(eo)) if ok else "DIFFERS: %s against %s" % (sorted(eo), sorted(po))
            print("%-44s %10.1f %10.2f %7s %8.1f %8.1f  %s"
                  % (label, e, p, ratio, me, mp, shown),
                  flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        sys.exit("results differ from the peer's: " + ", ".join(failed))


if __name__ == "__main__":
    main()
