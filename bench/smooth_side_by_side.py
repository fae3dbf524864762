#!/usr/bin/env python3
"""supsmu on 10^5 points beside statsmodels' lowess (it = 0, delta = 1% of
the range), and ucv on 10^4 values beside statsmodels'
KDEMultivariate(bw = "cv_ls"), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/smooth_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side runs as whole processes, the work and a baseline that only
builds the data, in alternating rounds; a row's figure is the median of
processor time (user + system) of work less baseline.  Both sides work on
the same data (x = (1:n * 0.618034) mod 1 for the smoothers with
y = sin(2 pi x) + a deterministic wobble; a two-component sample built from
sin for the bandwidths).  The smooths are different methods: each must come
within 0.02 (root mean square) of sin(2 pi x); the bandwidths must agree to
2% (the binned criterion divides by n^2 where the exact one has n(n - 1)).
Peak resident memory of each work process comes from /usr/bin/time.
"""

import argparse
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from cluster_side_by_side import PEER, run  # noqa: E402  (one timing of a process)

S_SMOOTH_SETUP = ("n <- 100000\nx <- ((1:n) * 0.618034) %% 1\n"
                  "y <- sin(2 * pi * x) + 0.3 * sin((1:n) * 12.9898)\n")
S_SMOOTH = S_SMOOTH_SETUP + ("s <- supsmu(x, y)\n"
                             "cat(format(sqrt(mean((s$y - sin(2 * pi * s$x))^2)), digits = 6), '\\n')\n")
P_SMOOTH_SETUP = ("import numpy as np\nfrom statsmodels.nonparametric.smoothers_lowess import lowess\n"
                  "n = 100000\ni = np.arange(1, n + 1)\nx = (i * 0.618034) % 1\n"
                  "y = np.sin(2 * np.pi * x) + 0.3 * np.sin(i * 12.9898)\n")
P_SMOOTH = P_SMOOTH_SETUP + ("f = lowess(y, x, frac=2/3, it=0, delta=0.01 * (x.max() - x.min()))\n"
                             "print(repr(float(np.sqrt(np.mean((f[:, 1] - np.sin(2 * np.pi * f[:, 0]))**2)))))\n")
S_UCV_SETUP = ("n <- 10000\nu <- sin((1:n) * 1.7)\n"
               "x <- ifelse(u > 0.2, 2 + u, -1 + 0.5 * sin((1:n) * 3.1))\n")
S_UCV = S_UCV_SETUP + "cat(format(ucv(x)/4, digits = 10), '\\n')\n"
P_UCV_SETUP = ("import numpy as np\nfrom statsmodels.nonparametric.kernel_density import KDEMultivariate\n"
               "n = 10000\ni = np.arange(1, n + 1)\nu = np.sin(i * 1.7)\n"
               "x = np.where(u > 0.2, 2 + u, -1 + 0.5 * np.sin(i * 3.1))\n")
P_UCV = P_UCV_SETUP + "print(repr(float(KDEMultivariate(data=[x], var_type='c', bw='cv_ls').bw[0])))\n"


def side(files, setup, work, rounds, cmd, env):
    times, out, mem = [], "", 0
    for _ in range(rounds):
        base, _, _ = run(cmd + [files[setup]], env)
        t, out, mem = run(cmd + [files[work]], env)
        times.append(t - base)
    return statistics.median(times), float(out.split()[0]), mem


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1")
    work = tempfile.mkdtemp()
    files = {}
    for name, text in [("smooth_setup.S", S_SMOOTH_SETUP), ("smooth.S", S_SMOOTH),
                       ("smooth_setup.py", P_SMOOTH_SETUP), ("smooth.py", P_SMOOTH),
                       ("ucv_setup.S", S_UCV_SETUP), ("ucv.S", S_UCV),
                       ("ucv_setup.py", P_UCV_SETUP), ("ucv.py", P_UCV)]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text)
    kelb, peer = [a.kelb, "/BATCH"], [PEER]
    rows, ok = [], True
    e, got, mem_e = side(files, "smooth_setup.S", "smooth.S", a.rounds, kelb, env)
    p, want, mem_p = side(files, "smooth_setup.py", "smooth.py", a.rounds, peer, env)
    ok = ok and got < 0.02 and want < 0.02
    rows.append(("supsmu vs lowess, 10^5 points", e, p, mem_e, mem_p, f"rms {got:.4f} vs {want:.4f}"))
    e, got, mem_e = side(files, "ucv_setup.S", "ucv.S", a.rounds, kelb, env)
    p, want, mem_p = side(files, "ucv_setup.py", "ucv.py", a.rounds, peer, env)
    ok = ok and abs(got / want - 1) < 0.02
    rows.append(("ucv vs cv_ls, 10^4 values", e, p, mem_e, mem_p, f"bw {got:.5g} vs {want:.5g}"))
    print("work                            engine s   peer s   ratio  eng MB  peer MB  result")
    for name, e, p, me, mp, res in rows:
        print(f"{name:30s} {e:9.2f} {p:8.2f} {e / p:6.3f}x {me / 1024:7.1f} {mp / 1024:8.1f}  {res}")
    if not ok:
        print("smooth_side_by_side: the results do not agree", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
