#!/usr/bin/env python3
"""loess(y ~ x, degree = 1) on 10^4 points, the direct and the default
interpolated surface, and the interpolated one on 10^5 points, beside
statsmodels' lowess (delta = 0, it = 0) on the same points, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/loess_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Both sides smooth x = 1:n + 0.3 sin(i^2), y = sin(x/(0.09 n)) + cos(1.7 i)/4
with span 0.3 at 10^4 and 0.03 at 10^5 (3000 points, so both take the same
neighbourhood).  The sums of the fitted values must agree to 1e-6 of n
times the response range for the direct surface and the interpolated one
at 10^5, and to 1e-2 for the interpolated one at 10^4, or the script fails.
Figures are medians of processor time less a baseline that only builds
the data; peak memory from /usr/bin/time.  The 10^5 row beside the 10^4
one shows the cost per point as the data grow.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

def s_setup(n, scale):
    return ("i <- as.double(1:%d)\nx <- i + 0.3 * sin(i * i)\ny <- sin(x/%d) + cos(1.7 * i)/4\n" % (n, scale))


def p_setup(n, scale):
    return ("import numpy as np\nfrom statsmodels.nonparametric.smoothers_lowess import lowess\n"
            "i = np.arange(1, %d, dtype=float)\nx = i + 0.3 * np.sin(i * i)\n"
            "y = np.sin(x / %d) + np.cos(1.7 * i) / 4\n" % (n + 1, scale))


def s_work(surface, span):
    control = ', control = loess.control(surface = "direct")' if surface == "direct" else ""
    return 'f <- loess(y ~ x, span = %g, degree = 1%s)\ncat(format(sum(fitted(f)), digits = 15), "\\n")\n' % (
        span, control)


def p_work(span):
    return "f = lowess(y, x, frac=%g, it=0, delta=0, return_sorted=False)\nprint(repr(f.sum()))\n" % span


S_SETUP, P_SETUP = s_setup(10000, 900), p_setup(10000, 900)
S_SETUP5, P_SETUP5 = s_setup(100000, 9000), p_setup(100000, 9000)
# Each row: label, n, S set-up, S work, Python set-up, Python work, and the
# tolerance of the sums of the fitted values in n times the response range
# (about 2.5).  At 10^5 the span is a tenth, so that both sizes take the
# same 3000 points into each neighbourhood.
ROWS = [("loess direct, degree 1, 10^4", 10000, S_SETUP, S_SETUP + s_work("direct", 0.3), P_SETUP,
         P_SETUP + p_work(0.3), 1e-6),
        ("loess interpolate, degree 1, 10^4", 10000, S_SETUP, S_SETUP + s_work("interpolate", 0.3), P_SETUP,
         P_SETUP + p_work(0.3), 1e-2),
        ("loess interpolate, degree 1, 10^5", 100000, S_SETUP5, S_SETUP5 + s_work("interpolate", 0.03),
         P_SETUP5, P_SETUP5 + p_work(0.03), 1e-6)]


def same_fit(out_e, out_p, tol, n):
    """The sums of the fitted values agree to tol of n times the response range."""
    return abs(float(out_e.split()[0]) - float(out_p.split()[0])) <= tol * n * 2.5


def main():
    print("work                               engine s  peer s  ratio  eng MB  peer MB  result")
    failed = False
    for label, n, s_set, s_run, p_set, p_run, tol in ROWS:
        e, p, out_e, out_p, mem_e, mem_p = measure(label, s_set, s_run, p_set, p_run)
        got, want = float(out_e.split()[0]), float(out_p.split()[0])
        print(f"{label:34s} {e:8.2f} {p:7.2f} {e / p:5.2f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  "
              f"{got:.10g} vs {want:.10g}")
        if not same_fit(out_e, out_p, tol, n):
            failed = True
    if failed:
        print("loess_side_by_side: the fits differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
