#!/usr/bin/env python3
"""loess(y ~ x, degree = 1) on 10^4 points, the direct and the default
interpolated surface, beside statsmodels' lowess (delta = 0, it = 0) on
the same points, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/loess_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Both sides smooth x = 1:10^4 + 0.3 sin(i^2), y = sin(x/900) + cos(1.7 i)/4
with span 0.3 (3000 points, so both take the same neighbourhood).  The
sums of the fitted values must agree to 1e-6 of n times the response
range for the direct surface and to 1e-2 for the interpolated one, or the
script fails.  Figures are medians of processor time less a baseline that
only builds the data; peak memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

S_SETUP = "i <- 1:10000\nx <- i + 0.3 * sin(i * i)\ny <- sin(x/900) + cos(1.7 * i)/4\n"
S_DIRECT = S_SETUP + ('f <- loess(y ~ x, span = 0.3, degree = 1, control = loess.control(surface = "direct"))\n'
                      'cat(format(sum(fitted(f)), digits = 15), "\\n")\n')
S_INTERP = S_SETUP + ('f <- loess(y ~ x, span = 0.3, degree = 1)\n'
                      'cat(format(sum(fitted(f)), digits = 15), "\\n")\n')
P_SETUP = ("import numpy as np\nfrom statsmodels.nonparametric.smoothers_lowess import lowess\n"
           "i = np.arange(1, 10001, dtype=float)\nx = i + 0.3 * np.sin(i * i)\n"
           "y = np.sin(x / 900) + np.cos(1.7 * i) / 4\n")
P_WORK = P_SETUP + "f = lowess(y, x, frac=0.3, it=0, delta=0, return_sorted=False)\nprint(repr(f.sum()))\n"
SCALE = 10000 * 2.5  # n times (about) the response range
ROWS = [("loess direct, degree 1, 10^4", S_DIRECT, 1e-6),
        ("loess interpolate, degree 1, 10^4", S_INTERP, 1e-2)]


def same_fit(out_e, out_p, tol):
    """The sums of the fitted values agree to tol of n times the response range."""
    return abs(float(out_e.split()[0]) - float(out_p.split()[0])) <= tol * SCALE


def main():
    print("work                               engine s  peer s  ratio  eng MB  peer MB  result")
    failed = False
    for label, work, tol in ROWS:
        e, p, out_e, out_p, mem_e, mem_p = measure(label, S_SETUP, work, P_SETUP, P_WORK)
        got, want = float(out_e.split()[0]), float(out_p.split()[0])
        print(f"{label:34s} {e:8.2f} {p:7.2f} {e / p:5.2f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  "
              f"{got:.10g} vs {want:.10g}")
        if not same_fit(out_e, out_p, tol):
            failed = True
    if failed:
        print("loess_side_by_side: the fits differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
