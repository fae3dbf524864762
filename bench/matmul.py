#!/usr/bin/env python3
"""Side-by-side timings of %*% and crossprod against numpy's matmul on the
same OpenBLAS, in the same run.

Run by hand (timings are never checked by ctest), with the machine's BLAS
tuning variables left out for both sides:

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/matmul.py
    /usr/bin/python3 bench/matmul.py --sizes 500,1000 --threads 1 --rounds 9

Rows: a %*% b, crossprod(a) and crossprod(a, b) of n by n doubles against
a @ b, a.T @ a and a.T @ b, for each size and each thread count.  The
thread count is given to both sides as OPENBLAS_NUM_THREADS (the engine's
own setting from MKL_NPROCS yields to it); "default" leaves it unset on
both sides, so that each takes one thread per processor.

For each size and thread count one engine session (typed tasks on its
standard input, the data in the session frame) and one numpy process run
side by side; the script asks them in turn for one timed batch of the
same product, so that a change in the machine's load hits both alike (the
first call, which loads the library and starts its threads, is not
timed).  The figure of a row is the median of its batches' time per call;
"best" is the ratio of the fastest batches, steadier on a loaded machine.
Every row checks the engine's product against numpy's (relative to the
largest element, 1e-12) and the script fails when one differs.  Peak
memory is each process's largest resident set.  numpy on Debian calls the
system libblas.so.3, which the alternatives point at the same OpenBLAS as
the engine's.
"""

import argparse
import os
import shutil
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
S_SETUP = [
    'assign("fill", function(n, offset) matrix(((as.double(1:(n * n)) + offset) * 7919) %% 1009 '
    '/ 64 - 8, n, n), frame = 0)',
    'assign("a", fill({n}, 0), frame = 0)',
    'assign("b", fill({n}, 17), frame = 0)',
    'assign("products", list(function() a %*% b, function() crossprod(a), '
    'function() crossprod(a, b)), frame = 0)',
    'assign("batch", function(i, reps) { f <- products[[i]]; start <- proc.time()[3]; '
    'for(j in 1:reps) v <- f(); cat(format((proc.time()[3] - start) / reps, digits = 15), "\\n") }, '
    'frame = 0)',
    'assign("save", function(i, path) { con <- file(path, "w"); writeRaw(as.double(products[[i]]()), '
    'con); close(con); cat("saved\\n") }, frame = 0)',
]
S_BATCH = "batch({i}, {reps})"
S_SAVE = 'save({i}, "{path}")'

PY_PEER = r'''
import sys, time
import numpy as np
n = int(sys.argv[1])
def fill(offset):
    k = np.arange(1, n * n + 1, dtype=np.float64) + offset
    return ((k * 7919) % 1009 / 64 - 8).reshape(n, n, order="F")
a = fill(0)
b = fill(17)
products = [lambda: a @ b, lambda: a.T @ a, lambda: a.T @ b]
for line in sys.stdin:
    word = line.split()
    f = products[int(word[1]) - 1]
    if word[0] == "batch":
        reps = int(word[2])
        start = time.perf_counter()
        for j in range(reps):
            v = f()
        print(repr((time.perf_counter() - start) / reps), flush=True)
    else:
        np.asfortranarray(f()).ravel(order="F").tofile(word[2])
        print("saved", flush=True)
'''


class Side:
    """One long-lived process answering one line per command."""

    def __init__(self, cmd, env):
        self.cmd = cmd
        self.p = subprocess.Popen(cmd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, bufsize=1)

    def ask(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline()
        if not answer or "Problem" in answer or "Error" in answer:
            sys.exit("failed: %s on %r: %s%s" % (" ".join(self.cmd), line, answer,
                                                  self.p.stdout.read()[-2000:]))
        return answer.strip()

    def say(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def finish(self):
        """Ends the process; its peak resident set in MiB."""
        self.p.stdin.close()
        rest = self.p.stdout.read()
        _, status, usage = os.wait4(self.p.pid, 0)
        self.p.returncode = os.waitstatus_to_exitcode(status)
        if self.p.returncode != 0 or "Problem" in rest:
            sys.exit("failed: %s\n%s" % (" ".join(self.cmd), rest[-2000:]))
        return usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None, help="S_HOME (default: beside the kelb binary's build)")
    ap.add_argument("--sizes", default="500,1000,2000")
    ap.add_argument("--threads", default="1,default")
    ap.add_argument("--rounds", type=int, default=7, help="batches of each product on each side")
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    home = a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    work = tempfile.mkdtemp(prefix="kelb-matmul-")
    base = {k: v for k, v in os.environ.items()
            if k not in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NPROCS",
                         "OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")}
    peer_script = os.path.join(work, "peer.py")
    with open(peer_script, "w") as fh:
        fh.write(PY_PEER)

    print("engine %s, peer %s (numpy %s), %d batches a row on each side, taken in turn"
          % (kelb, PEER, np.__version__, a.rounds))
    print("%-6s %-8s %-16s %10s %10s %7s %7s %9s %9s"
          % ("n", "threads", "product", "engine ms", "numpy ms", "ratio", "best", "engine MB",
             "numpy MB"))
    failed = False
    try:
        for threads in a.threads.split(","):
            env = dict(base)
            if threads != "default":
                env["OPENBLAS_NUM_THREADS"] = threads
            for n in (int(s) for s in a.sizes.split(",")):
                # Batches of about the same work at every size.
                reps = max(1, (1000 // n) ** 3 * 4) if n <= 1000 else 1
                proj = tempfile.mkdtemp(dir=work)
                engine = Side([kelb], dict(env, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj))
                peer = Side([PEER, peer_script, str(n)], env)
                for line in S_SETUP:
                    engine.say(line.replace("{n}", str(n)))
                times = {"e": [[] for _ in PRODUCTS], "p": [[] for _ in PRODUCTS]}
                for i in range(1, len(PRODUCTS) + 1):
                    engine.ask(S_BATCH.format(i=i, reps=1))
                    peer.ask("batch %d 1" % i)
                for _ in range(a.rounds):
                    for i in range(1, len(PRODUCTS) + 1):
                        times["e"][i - 1].append(float(engine.ask(S_BATCH.format(i=i, reps=reps))))
                        times["p"][i - 1].append(float(peer.ask("batch %d %d" % (i, reps))))
                for i in range(1, len(PRODUCTS) + 1):
                    e_path = os.path.join(work, "e%d.%d" % (n, i))
                    p_path = os.path.join(work, "p%d.%d" % (n, i))
                    engine.ask(S_SAVE.format(i=i, path=e_path))
                    peer.ask("save %d %s" % (i, p_path))
                    e, p = np.fromfile(e_path), np.fromfile(p_path)
                    scale = max(np.max(np.abs(p)), 1.0)
                    if e.shape != p.shape or not np.all(np.abs(e - p) <= 1e-12 * scale):
                        print("n %d, threads %s: %s differs from numpy's"
                              % (n, threads, PRODUCTS[i - 1]))
                        failed = True
                peak = {"e": engine.finish(), "p": peer.finish()}
                for i, product in enumerate(PRODUCTS):
                    e = statistics.median(times["e"][i]) * 1000.0
                    p = statistics.median(times["p"][i]) * 1000.0
                    best = min(times["e"][i]) / min(times["p"][i])
                    print("%-6d %-8s %-16s %10.2f %10.2f %6.2fx %6.2fx %9.0f %9.0f"
                          % (n, threads, product, e, p, e / p, best, peak["e"], peak["p"]),
                          flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        sys.exit("some products differ from numpy's")


if __name__ == "__main__":
    main()
