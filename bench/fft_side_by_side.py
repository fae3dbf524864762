#!/usr/bin/env python3
"""Side-by-side timings of fft() against numpy.fft.fft at 2^20 points and
at the prime lengths 10,007, 100,003 and 1,000,003, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/fft_side_by_side.py [--kelb build/host/kelb] [--rounds 5]

By the method of side_by_side.py: each side runs as whole processes, the
work and a baseline that only builds the data (x = sin(1:n)), in
alternating rounds; the figure of a row is the median over the rounds of
work less baseline, divided by the transforms per process (short lengths
repeat the transform to rise above the noise of a process start).  The
engine's transform is checked against numpy's at 16 frequencies and its
largest modulus (1e-12 of the largest modulus), and the peak resident
memory of each side's work process is reported (by /usr/bin/time; the
engine keeps what one task allocates until the task ends, so the repeated
short transforms add up).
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

# Length and transforms per process.
ROWS = [(1 << 20, 5), (10007, 200), (100003, 20), (1000003, 3)]


def frequencies(n):
    return sorted(set([0, 1, n // 3, n // 2, n - 1] + [(k * 7919) % n for k in range(1, 12)]))


def s_files(n, reps):
    ks = ", ".join(str(k + 1) for k in frequencies(n))
    setup = "x <- sin(1:%d)\n" % n
    work = (setup + "for(i in 1:%d) y <- fft(x)\n" % reps
            + "v <- y[c(%s)]\n" % ks
            + 'cat(format(c(max(Mod(y)), Re(v), Im(v)), digits = 17), "\\n")\n')
    return setup, work


def p_files(n, reps):
    setup = "import numpy as np\nx = np.sin(np.arange(1, %d + 1, dtype=float))\n" % n
    work = setup + "for i in range(%d):\n    y = np.fft.fft(x)\n" % reps
    return setup, work


def run(cmd, env, work):
    """Wall seconds, standard output and peak resident kilobytes of one process.
    The peak is measured by /usr/bin/time, whose own small process forks the
    child: a child forked from this one would count this one's pages."""
    rss_file = os.path.join(work, "rss")
    t = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + cmd, env=env,
                       capture_output=True, text=True)
    dt = time.perf_counter() - t
    if p.returncode != 0 or "Problem" in p.stdout or "Problem" in p.stderr:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), p.stdout[-2000:], p.stderr[-2000:]))
    with open(rss_file) as fh:
        kb = int(fh.read().split()[-1])
    return dt, p.stdout, kb


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--home", default=None)
    ap.add_argument("--rounds", type=int, default=5)
    a = ap.parse_args()
    kelb = os.path.abspath(a.kelb)
    home = a.home or os.path.join(os.path.dirname(os.path.dirname(kelb)), "home")
    import numpy as np

    work = tempfile.mkdtemp(prefix="kelb-fft-")
    one_thread = {"OPENBLAS_NUM_THREADS": "1", "OMP_NUM_THREADS": "1"}

    def engine(path):
        proj = tempfile.mkdtemp(dir=work)
        env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP="1", S_PROJ=proj, **one_thread)
        try:
            return run([kelb, "/BATCH", path], env, work)
        finally:
            shutil.rmtree(proj, ignore_errors=True)

    def peer(path):
        return run([PEER, path], dict(os.environ, **one_thread), work)

    print("engine %s, peer numpy %s, %d rounds, medians of wall time per transform"
          % (kelb, np.__version__, a.rounds))
    print("%-10s %10s %10s %7s %11s %11s %9s" % ("length", "engine ms", "numpy ms", "ratio",
                                                 "engine MB", "numpy MB", "max error"))
    try:
        for n, reps in ROWS:
            files = {}
            for side, (base, full) in (("s", s_files(n, reps)), ("p", p_files(n, reps))):
                for kind, text in (("base", base), ("work", full)):
                    files[side + kind] = os.path.join(work, "%s_%d_%s.%s" % (side, n, kind, "S" if side == "s" else "py"))
                    with open(files[side + kind], "w") as fh:
                        fh.write(text)
            t = {k: [] for k in files}
            rss = {"s": 0, "p": 0}
            out = ""
            for _ in range(a.rounds):
                dt, out, kb = engine(files["swork"])
                t["swork"].append(dt)
                rss["s"] = max(rss["s"], kb)
                dt, _, kb = peer(files["pwork"])
                t["pwork"].append(dt)
                rss["p"] = max(rss["p"], kb)
                t["sbase"].append(engine(files["sbase"])[0])
                t["pbase"].append(peer(files["pbase"])[0])
            e = max(statistics.median(w - b for w, b in zip(t["swork"], t["sbase"])), 0.0) / reps
            p = max(statistics.median(w - b for w, b in zip(t["pwork"], t["pbase"])), 0.0) / reps
            # The engine's values against numpy's transform of the same data.
            got = [float(v) for v in out.split()]
            y = np.fft.fft(np.sin(np.arange(1, n + 1, dtype=float)))
            ks = frequencies(n)
            top = np.abs(y).max()
            want = [top] + [y[k].real for k in ks] + [y[k].imag for k in ks]
            err = max(abs(g - w) for g, w in zip(got, want)) / top
            if len(got) != len(want) or err > 1e-12:
                sys.exit("fft(%d) differs from numpy: relative error %g" % (n, err))
            print("%-10d %10.2f %10.2f %6.2fx %11.0f %11.0f %9.1e"
                  % (n, e * 1000, p * 1000, e / p if p > 0 else float("nan"),
                     rss["s"] / 1024, rss["p"] / 1024, err), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
