#!/usr/bin/env python3
"""Side-by-side timings of the vector kernels (mean, order, reading back a
stored object, scan, qnorm) against their numpy / scipy peers, with each
row's results checked against the peer's.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/kernels_side_by_side.py [--kelb build/host/kelb] [--rounds 5] [--only mean,qnorm]

By the method of side_by_side.py: whole processes, the work and a baseline
that only builds the data, in alternating rounds; a row's figure is the
median over the rounds of work less baseline.  Times are processor time
(user + system, from /usr/bin/time) unless --wall: the machine is shared,
and processor time moves less with its load.  Each work process prints a
few of its results; the row fails when they differ from the peer's beyond
the row's tolerance.  Peak resident memory of each side's work process is
reported (by /usr/bin/time).

The read-back row stores x (10^7 doubles) once in a project chapter; the
work reads it back in a new process (the peer: numpy.load of the same
values saved once by numpy.save).  The data are exact in both systems
(i/7 is correctly rounded everywhere), so the values must agree bit for bit.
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

N_MEAN = 10 ** 7
N_ORDER = 10 ** 6
N_READ = 10 ** 7
N_SCAN = 10 ** 6
N_QNORM = 10 ** 6

S_SHOW = 'cat(format(r, digits = 17), sep = "\\n")\n'
P_SHOW = 'print("\\n".join(repr(float(v)) for v in r))\n'


# Each row: key, label, S set-up, S work, Python set-up, Python work,
# relative tolerance of the check, repetitions of the work per process
# (short kernels repeat to rise above the noise of a process start; the
# figures are per repetition).  The work leaves its checked values in r;
# the show lines print them.
def rows(data):
    r = []
    r.append(("mean", "mean(x), 10^7 doubles",
              'assign("x", (1:%d) / 7, frame = 0)\n' % N_MEAN,
              "r <- mean(x)\n",
              "import numpy as np\nx = np.arange(1, %d + 1) / 7\n" % N_MEAN,
              "r = [x.mean()]\n", 1e-13, 20))
    r.append(("meani", "mean(x), 10^7 integers",
              'assign("x", 1:%d, frame = 0)\n' % N_MEAN,
              "r <- mean(x)\n",
              "import numpy as np\nx = np.arange(1, %d + 1, dtype=np.int32)\n" % N_MEAN,
              "r = [x.mean()]\n", 0, 20))
    # Keys with ties (1000 values) so that stability shows in the result;
    # the checks are exact integers in both systems.
    o_show_s = ("n <- length(o)\nr <- c(sum(abs(diff(o))), o[1:5], o[(n - 4):n], "
                "o[n %/% 2])\n")
    o_show_p = ("n = len(o)\nr = [np.abs(np.diff(o)).sum()] + list(o[:5]) + list(o[n - 5:]) + "
                "[o[n // 2 - 1]]\n")
    r.append(("order", "order(x), 10^6 doubles with ties",
              'assign("x", (as.double(1:%d) * 7919) %%%% 1000, frame = 0)\n' % N_ORDER,
              "o <- order(x)\n" + o_show_s,
              "import numpy as np\nx = ((np.arange(1, %d + 1) * 7919) %% 1000).astype(float)\n"
              % N_ORDER,
              "o = np.argsort(x, kind='stable') + 1\n" + o_show_p, 0, 3))
    r.append(("sort", "sort(x), the same (for scale)",
              'assign("x", (as.double(1:%d) * 7919) %%%% 1000, frame = 0)\n' % N_ORDER,
              "s <- sort(x)\nr <- c(s[1], s[length(s) %/% 2], s[length(s)])\n",
              "import numpy as np\nx = ((np.arange(1, %d + 1) * 7919) %% 1000).astype(float)\n"
              % N_ORDER,
              "s = np.sort(x)\nr = [s[0], s[len(s) // 2 - 1], s[-1]]\n", 0, 3))
    picks = "c(1, 12345, %d)" % N_READ
    r.append(("read", "read back a stored 10^7-double object",
              "invisible(0)\n",
              "r <- x[%s]\n" % picks,
              "import numpy as np\n",
              "x = np.load(%r)\nr = x[[0, 12344, %d]]\n" % (data["npy"], N_READ - 1), 0, 1))
    r.append(("scan", "scan() of 10^6 numeric lines",
              "invisible(0)\n",
              "x <- scan(%r)\nr <- c(length(x), x[c(1, 777, %d)])\n" % (data["txt"], N_SCAN),
              "import numpy as np\n",
              "x = np.loadtxt(%r)\nr = [len(x), x[0], x[776], x[-1]]\n" % data["txt"], 0, 1))
    r.append(("qnorm", "qnorm(p), 10^6 p over (0, 1)",
              'assign("p", ((1:%d) - 0.5) / %d, frame = 0)\n' % (N_QNORM, N_QNORM),
              "q <- qnorm(p)\nr <- q[c(1, 2, 1000, 250000, 500001, 999999, %d)]\n" % N_QNORM,
              "import numpy as np\nfrom scipy.special import ndtri\n"
              "p = (np.arange(1, %d + 1) - 0.5) / %d\n" % (N_QNORM, N_QNORM),
              "q = ndtri(p)\nr = q[[0, 1, 999, 249999, 500000, 999998, %d]]\n" % (N_QNORM - 1),
              1e-14, 3))
    return r


def run(cmd, env, work, wall):
    """Seconds (processor or wall), standard output and peak resident
    kilobytes of one process.  /usr/bin/time reports the peak (its own small
    process forks the child, so this one's pages are not counted); the
    times come from wait4 on it, which includes the child it reaped, to the
    microsecond (time's own figures are in hundredths)."""
    stats = os.path.join(work, "stats")
    out_path = os.path.join(work, "out")
    t = time.perf_counter()
    with open(out_path, "w+") as out:
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", stats] + cmd, env=env,
                             stdout=out, stderr=subprocess.STDOUT, text=True)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        dt = time.perf_counter() - t
        out.seek(0)
        text = out.read()
    if p.returncode != 0 or "Problem" in text:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), text[-2000:]))
    with open(stats) as fh:
        kb = int(fh.read().split()[-1])
    return (dt if wall else usage.ru_utime + usage.ru_stime), text, kb


def numbers(text):
    return [float(v) for v in text.split()]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--only", default="", help="comma-separated row keys")
    ap.add_argument("--wall", action="store_true", help="wall time instead of processor time")
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    home = a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    only = set(x for x in a.only.split(",") if x)
    import numpy as np

    work = tempfile.mkdtemp(prefix="kelb-kern-")
    one_thread = {"OPENBLAS_NUM_THREADS": "1", "OMP_NUM_THREADS": "1"}
    stored = os.path.join(work, "stored")
    os.mkdir(stored)

    def engine(path, proj=None):
        d = proj or tempfile.mkdtemp(dir=work)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=d, **one_thread)
        try:
            return run([kelb, "/BATCH", path], env, work, a.wall)
        finally:
            if not proj:
                shutil.rmtree(d, ignore_errors=True)

    def peer(path):
        return run([PEER, path], dict(os.environ, **one_thread), work, a.wall)

    # The data of the read-back and scan rows, made once.
    data = {"npy": os.path.join(work, "x.npy"), "txt": os.path.join(work, "x.txt")}
    np.save(data["npy"], np.arange(1, N_READ + 1) / 7)
    np.savetxt(data["txt"], np.arange(1, N_SCAN + 1) / 7, fmt="%.17g")
    store = os.path.join(work, "store.S")
    with open(store, "w") as fh:
        fh.write("x <- (1:%d) / 7\n" % N_READ)
    engine(store, stored)

    print("engine %s, peer numpy %s, %d rounds, medians of %s, set-up subtracted"
          % (kelb, np.__version__, a.rounds, "wall time" if a.wall else "processor time"))
    print("%-40s %10s %10s %7s %10s %9s %9s" % ("work", "engine ms", "peer ms", "ratio",
                                               "engine MB", "peer MB", "max diff"))
    failed = []
    try:
        for key, label, s_set, s_work, p_set, p_work, tol, reps in rows(data):
            if only and key not in only:
                continue
            files = {}
            if reps > 1:
                s_work = "for(i in 1:%d) {\n%s}\n" % (reps, s_work)
                p_work = "for i in range(%d):\n%s" % (
                    reps, "".join("    " + line + "\n" for line in p_work.splitlines()))
            for name, text in (("sbase", s_set), ("swork", s_set + s_work + S_SHOW),
                               ("pbase", p_set), ("pwork", p_set + p_work + P_SHOW)):
                files[name] = os.path.join(work, "%s_%s.%s" % (key, name, "S" if name[0] == "s" else "py"))
                with open(files[name], "w") as fh:
                    fh.write(text)
            proj = stored if key == "read" else None
            t = {k: [] for k in files}
            rss = {"s": 0, "p": 0}
            out = {}
            for _ in range(a.rounds):
                dt, out["s"], kb = engine(files["swork"], proj)
                t["swork"].append(dt)
                rss["s"] = max(rss["s"], kb)
                dt, out["p"], kb = peer(files["pwork"])
                t["pwork"].append(dt)
                rss["p"] = max(rss["p"], kb)
                t["sbase"].append(engine(files["sbase"], proj)[0])
                t["pbase"].append(peer(files["pbase"])[0])
            e = max(statistics.median(w - b for w, b in zip(t["swork"], t["sbase"])), 0.0) / reps
            p = max(statistics.median(w - b for w, b in zip(t["pwork"], t["pbase"])), 0.0) / reps
            got, want = numbers(out["s"]), numbers(out["p"])
            if len(got) != len(want):
                sys.exit("%s: %d results, the peer %d\n%s\n%s" % (key, len(got), len(want),
                                                                   out["s"], out["p"]))
            diff = max(abs(g - w) / max(abs(w), 1e-300) for g, w in zip(got, want))
            print("%-40s %10.1f %10.1f %6.2fx %10.0f %9.0f %9.1e%s"
                  % (label, e * 1000, p * 1000, e / p if p > 0 else float("nan"),
                     rss["s"] / 1024, rss["p"] / 1024, diff, "  DIFFERS" if diff > tol else ""),
                  flush=True)
            if diff > tol:
                failed.append("%s (relative %g):\n%s\n%s" % (key, diff, out["s"], out["p"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        sys.exit("results differ from the peer's: " + "\n".join(failed))


if __name__ == "__main__":
    main()
