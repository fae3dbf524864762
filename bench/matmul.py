#!/usr/bin/env python3
"""Side-by-side timings of %*% and crossprod against numpy's matmul on the
same OpenBLAS, in the same run.

Run by hand (timings are never checked by ctest), with the machine's BLAS
tuning variables left out for both sides:

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/matmul.py
    /usr/bin/python3 bench/matmul.py --sizes 500,1000 --threads 1 --rounds 5

Rows: a %*% b, crossprod(a) and crossprod(a, b) of n by n doubles against
a @ b, a.T @ a and a.T @ b, for each size and each thread count.  The
thread count is given to both sides as OPENBLAS_NUM_THREADS (the engine's
own setting from MKL_NPROCS yields to it); "default" leaves it unset on
both sides, so that each takes one thread per processor.  Each side runs
one process per size and thread count and times the products inside it
(the first call, which loads the library and starts its threads, is left
out); a round runs the engine then numpy, and the figure of a row is the
median over the rounds' batches ("best": the ratio of the fastest batches,
steadier when other work loads the machine).  Every row checks the engine's product
against numpy's (relative to the largest element, 1e-12) and the script
fails when one differs.  Peak memory is each process's largest resident
set.  numpy on Debian calls the system libblas.so.3, which the
alternatives point at the same OpenBLAS as the engine's.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
PRODUCTS = ("a %*% b", "crossprod(a)", "crossprod(a, b)")

# Data exact in doubles on both sides, so that both multiply the same
# numbers: (k * 7919) mod 1009 / 64 - 8 for k = 1, 2, ... by columns.
S_SCRIPT = """
n <- {n}
fill <- function(offset) matrix(((as.double(1:(n * n)) + offset) * 7919) %% 1009 / 64 - 8, n, n)
a <- fill(0)
b <- fill(17)
time.batches <- function(f, reps, batches) {{
	v <- f()
	t <- numeric(batches)
	for(j in 1:batches) {{
		start <- proc.time()[3]
		for(i in 1:reps) v <- f()
		t[j] <- (proc.time()[3] - start) / reps
	}}
	con <- file(paste("{out}.", deparse(substitute(f)), sep = ""), "w")
	writeRaw(as.double(v), con)
	close(con)
	t
}}
matmul <- function() a %*% b
cross1 <- function() crossprod(a)
cross2 <- function() crossprod(a, b)
times <- c(time.batches(matmul, {reps}, {batches}), time.batches(cross1, {reps}, {batches}),
	time.batches(cross2, {reps}, {batches}))
con <- file("{out}.times", "w")
writeRaw(times, con)
close(con)
invisible(0)
"""

PY_SCRIPT = """
import time
import numpy as np
n = {n}
def fill(offset):
    k = np.arange(1, n * n + 1, dtype=np.float64) + offset
    return ((k * 7919) % 1009 / 64 - 8).reshape(n, n, order="F")
a = fill(0)
b = fill(17)
def time_batches(name, f, reps, batches):
    v = f()
    t = []
    for j in range(batches):
        start = time.perf_counter()
        for i in range(reps):
            v = f()
        t.append((time.perf_counter() - start) / reps)
    np.asfortranarray(v).ravel(order="F").tofile("{out}." + name)
    return t
times = (time_batches("matmul", lambda: a @ b, {reps}, {batches}) +
         time_batches("cross1", lambda: a.T @ a, {reps}, {batches}) +
         time_batches("cross2", lambda: a.T @ b, {reps}, {batches}))
np.array(times).tofile("{out}.times")
"""


def run(cmd, env):
    """Runs a process to its end; its peak resident set in MiB."""
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = p.stdout.read(), p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0 or "Problem" in out or "Error" in err:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), out[-2000:], err[-2000:]))
    return usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None, help="S_HOME (default: beside the kelb binary's build)")
    ap.add_argument("--sizes", default="500,1000,2000")
    ap.add_argument("--threads", default="1,default")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--batches", type=int, default=3, help="timed batches in each process")
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    home = a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    work = tempfile.mkdtemp(prefix="kelb-matmul-")
    base = {k: v for k, v in os.environ.items()
            if k not in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NPROCS",
                         "OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")}

    print("engine %s, peer %s (numpy %s), %d rounds of %d batches, medians of wall time"
          % (kelb, PEER, np.__version__, a.rounds, a.batches))
    print("%-6s %-8s %-16s %10s %10s %7s %7s %9s %9s"
          % ("n", "threads", "product", "engine ms", "numpy ms", "ratio", "best", "engine MB",
             "numpy MB"))
    failed = False
    for threads in a.threads.split(","):
        env = dict(base)
        if threads != "default":
            env["OPENBLAS_NUM_THREADS"] = threads
        for n in (int(s) for s in a.sizes.split(",")):
            # Batches of about the same work at every size.
            reps = max(1, (1000 // n) ** 3 * 4 if n <= 1000 else 1)
            times = {"e": [[] for _ in PRODUCTS], "p": [[] for _ in PRODUCTS]}
            peak = {"e": 0.0, "p": 0.0}
            for _ in range(a.rounds):
                for side in ("e", "p"):
                    out = os.path.join(work, "%s%d" % (side, n))
                    fmt = dict(n=n, out=out, reps=reps, batches=a.batches)
                    path = out + (".S" if side == "e" else ".py")
                    with open(path, "w") as fh:
                        fh.write((S_SCRIPT if side == "e" else PY_SCRIPT).format(**fmt))
                    if side == "e":
                        proj = tempfile.mkdtemp(dir=work)
                        cmd = [kelb, "/BATCH", path]
                        penv = dict(env, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj)
                    else:
                        cmd, penv = [PEER, path], env
                    peak[side] = max(peak[side], run(cmd, penv))
                    t = np.fromfile(out + ".times").reshape(len(PRODUCTS), a.batches)
                    for i in range(len(PRODUCTS)):
                        times[side][i].extend(t[i])
                for name in ("matmul", "cross1", "cross2"):
                    e = np.fromfile(os.path.join(work, "e%d.%s" % (n, name)))
                    p = np.fromfile(os.path.join(work, "p%d.%s" % (n, name)))
                    scale = max(np.max(np.abs(p)), 1.0)
                    if e.shape != p.shape or not np.all(np.abs(e - p) <= 1e-12 * scale):
                        print("n %d, threads %s: %s differs from numpy's" % (n, threads, name))
                        failed = True
            for i, product in enumerate(PRODUCTS):
                e = statistics.median(times["e"][i]) * 1000.0
                p = statistics.median(times["p"][i]) * 1000.0
                best = min(times["e"][i]) / min(times["p"][i])
                print("%-6d %-8s %-16s %10.2f %10.2f %6.2fx %6.2fx %9.0f %9.0f"
                      % (n, threads, product, e, p, e / p, best, peak["e"], peak["p"]),
                      flush=True)
    if failed:
        sys.exit("some products differ from numpy's")


if __name__ == "__main__":
    main()
