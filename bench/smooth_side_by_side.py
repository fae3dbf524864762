#!/usr/bin/env python3
"""supsmu on 10^5 points beside statsmodels' lowess (it = 0, delta = 1% of
the range), and ucv on 10^4 values beside statsmodels'
KDEMultivariate(bw = "cv_ls"), in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/smooth_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side runs as whole processes in alternating rounds; a process times
its own work (processor time, user + system: unix.time in S,
time.process_time in Python, five repetitions of the smooth, one bandwidth
search) and a row's figure is the median over the rounds.  Both sides work on
the same data (x = (1:n * 0.618034) mod 1 for the smoothers with
y = sin(2 pi x) + a deterministic wobble; for the bandwidths a two-component
normal mixture drawn here and read by both from one file).  The smooths are
different methods (lowess with frac 0.1): each must come within 0.02 (root
mean square) of sin(2 pi x); the bandwidths must agree to 3% (the binned
criterion divides by n^2 where the exact one has n(n - 1)).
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
from timed_run import run  # noqa: E402  (one timing of a process)

PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

S_SMOOTH_SETUP = ("n <- 100000\nx <- ((1:n) * 0.618034) %% 1\n"
                  "y <- sin(2 * pi * x) + 0.3 * sin((1:n) * 12.9898)\n")
S_SMOOTH = S_SMOOTH_SETUP + ("t <- unix.time(for(k in 1:5) s <- supsmu(x, y))\n"
                             "cat(sum(t[1:2])/5, format(sqrt(mean((s$y - sin(2 * pi * s$x))^2)), digits = 6), '\\n')\n")
P_SMOOTH_SETUP = ("import numpy as np\nfrom statsmodels.nonparametric.smoothers_lowess import lowess\n"
                  "n = 100000\ni = np.arange(1, n + 1)\nx = (i * 0.618034) % 1\n"
                  "y = np.sin(2 * np.pi * x) + 0.3 * np.sin(i * 12.9898)\n")
P_SMOOTH = P_SMOOTH_SETUP + ("import time\nt = time.process_time()\nfor k in range(5):\n"
                             "    f = lowess(y, x, frac=0.1, it=0, delta=0.01 * (x.max() - x.min()))\n"
                             "t = (time.process_time() - t) / 5\n"
                             "print(t, repr(float(np.sqrt(np.mean((f[:, 1] - np.sin(2 * np.pi * f[:, 0]))**2)))))\n")
S_UCV_SETUP = 'x <- scan("{data}")\n'
S_UCV = S_UCV_SETUP + "t <- unix.time(h <- ucv(x))\ncat(sum(t[1:2]), format(h/4, digits = 10), '\\n')\n"
P_UCV_SETUP = ("import numpy as np\nfrom statsmodels.nonparametric.kernel_density import KDEMultivariate\n"
               "x = np.loadtxt('{data}')\n")
P_UCV = P_UCV_SETUP + ("import time\nt = time.process_time()\n"
                       "h = KDEMultivariate(data=[x], var_type='c', bw='cv_ls').bw[0]\n"
                       "print(time.process_time() - t, repr(float(h)))\n")


def side(files, work, rounds, cmd, env):
    """Median of the times the work reports, its result and peak memory."""
    times, out, mem = [], "", 0
    for _ in range(rounds):
        _, out, mem = run(cmd + [files[work]], env)
        times.append(float(out.split("\n")[-2].split()[0]))
    return statistics.median(times), float(out.split("\n")[-2].split()[1]), mem


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kelb", default=os.path.join(ROOT, "build", "host", "kelb"))
    ap.add_argument("--rounds", type=int, default=3)  # the peer's ucv runs once
    a = ap.parse_args()
    env = dict(os.environ, S_HOME=os.path.join(os.path.dirname(os.path.dirname(a.kelb)), "home"),
               S_SILENT_STARTUP="1")
    work = tempfile.mkdtemp()
    data = os.path.join(work, "mixture.txt")
    rng = __import__("numpy").random.default_rng(1230)
    sample = list(rng.normal(-1, 0.5, 6000)) + list(rng.normal(2, 1, 4000))
    with open(data, "w") as f:
        f.write("\n".join(repr(float(v)) for v in sample) + "\n")
    files = {}
    for name, text in [("smooth.S", S_SMOOTH), ("smooth.py", P_SMOOTH), ("ucv.S", S_UCV),
                       ("ucv.py", P_UCV)]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text.replace("{data}", data))
    kelb, peer = [a.kelb, "/BATCH"], [PEER]
    rows, ok = [], True
    e, got, mem_e = side(files, "smooth.S", a.rounds, kelb, env)
    p, want, mem_p = side(files, "smooth.py", a.rounds, peer, env)
    ok = ok and got < 0.02 and want < 0.02
    rows.append(("supsmu vs lowess, 10^5 points", e, p, mem_e, mem_p, f"rms {got:.4f} vs {want:.4f}"))
    e, got, mem_e = side(files, "ucv.S", a.rounds, kelb, env)
    p, want, mem_p = side(files, "ucv.py", 1, peer, env)  # minutes a round
    ok = ok and abs(got / want - 1) < 0.03
    rows.append(("ucv vs cv_ls, 10^4 values", e, p, mem_e, mem_p, f"bw {got:.5g} vs {want:.5g}"))
    print("work                            engine s   peer s   ratio  eng MB  peer MB  result")
    for name, e, p, me, mp, res in rows:
        print(f"{name:30s} {e:9.2f} {p:8.2f} {e / p:6.3f}x {me / 1024:7.1f} {mp / 1024:8.1f}  {res}")
    if not ok:
        print("smooth_side_by_side: the results do not agree", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
