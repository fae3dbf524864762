#!/usr/bin/env python3
"""smooth.spline on 10^5 points beside scipy's make_smoothing_spline at the
same penalty, and gam with three s() terms on 10^5 rows beside statsmodels'
GLMGam with cubic B-spline terms, on the same data in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/smoothing_spline_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

smooth.spline places about 205 knots for 10^5 distinct x and its work is
linear in n; scipy's spline has a knot at every point.  The penalty
lambda = 1e-5 on x scaled to [0, 1] is 1e-5 * 10^3 on x in [0, 10].  The
two fits must agree to 1e-3 in their root mean square (the knot subset
and the penalty's constant keep them from agreeing exactly).  The gam row
fits y = sin(2 x1) + x2^2 / 4 + cos(3 x3) + noise with df 6 per term;
GLMGam has 8 B-spline columns per term with a fixed penalty weight: the
two models differ, so the check is that their fitted values agree to 0.02
of the response's standard deviation in root mean square.  Figures are
medians of processor time less a baseline that only builds the data; peak
memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

# The same data on both sides: x spread over [0, 10] by a sine of the index
# (no random streams to match), y a smooth curve plus a deterministic wiggle.
S_SPLINE_SETUP = ("i <- 1:100000\nx <- 10 * (i - 0.5)/100000 + 0.00004 * sin(i)\n"
                  "y <- sin(x) + 0.3 * cos(37.1 * i)\n")
S_SPLINE = S_SPLINE_SETUP + ("f <- smooth.spline(x, y, spar = 1e-5)\n"
                             "cat(format(sqrt(mean(f$y^2)), digits = 15), \"\\n\")\n")
P_SPLINE_SETUP = ("import numpy as np\nfrom scipy.interpolate import make_smoothing_spline\n"
                  "i = np.arange(1, 100001, dtype=float)\nx = 10 * (i - 0.5) / 100000 + 0.00004 * np.sin(i)\n"
                  "y = np.sin(x) + 0.3 * np.cos(37.1 * i)\n")
P_SPLINE = P_SPLINE_SETUP + ("f = make_smoothing_spline(x, y, lam=1e-5 * (x.max() - x.min()) ** 3)(x)\n"
                             "print(repr(float(np.sqrt(np.mean(f ** 2)))))\n")

S_GAM_SETUP = ("i <- 1:100000\nx1 <- 3 * ((i * 0.6180339887) %% 1)\nx2 <- 4 * ((i * 0.4142135624) %% 1) - 2\n"
               "x3 <- 2 * ((i * 0.7320508076) %% 1)\n"
               "y <- sin(2 * x1) + x2^2/4 + cos(3 * x3) + 0.4 * cos(91.3 * i)\n"
               "d <- data.frame(y = y, x1 = x1, x2 = x2, x3 = x3)\n")
S_GAM = S_GAM_SETUP + ("g <- gam(y ~ s(x1, df = 6) + s(x2, df = 6) + s(x3, df = 6), data = d)\n"
                       "cat(format(sqrt(mean((fitted(g) - mean(y))^2)), digits = 15), "
                       "format(sqrt(var(y)), digits = 15), \"\\n\")\n")
P_GAM_SETUP = ("import numpy as np\nfrom statsmodels.gam.api import GLMGam, BSplines\n"
               "i = np.arange(1, 100001, dtype=float)\nx1 = 3 * np.mod(i * 0.6180339887, 1)\n"
               "x2 = 4 * np.mod(i * 0.4142135624, 1) - 2\nx3 = 2 * np.mod(i * 0.7320508076, 1)\n"
               "y = np.sin(2 * x1) + x2 ** 2 / 4 + np.cos(3 * x3) + 0.4 * np.cos(91.3 * i)\n")
P_GAM = P_GAM_SETUP + ("bs = BSplines(np.column_stack([x1, x2, x3]), df=[8, 8, 8], degree=[3, 3, 3])\n"
                       "r = GLMGam(y, exog=np.ones((len(y), 1)), smoother=bs, alpha=[1.0, 1.0, 1.0]).fit()\n"
                       "f = r.fittedvalues\n"
                       "print(repr(float(np.sqrt(np.mean((f - y.mean()) ** 2)))), repr(float(y.std(ddof=1))))\n")


def main():
    print("work                                     engine s  peer s  ratio  eng MB  peer MB  result")
    failed = False
    label = "smooth.spline, lambda given, 10^5"
    e, p, out_e, out_p, mem_e, mem_p = measure(label, S_SPLINE_SETUP, S_SPLINE, P_SPLINE_SETUP, P_SPLINE)
    got, want = float(out_e.split()[0]), float(out_p.split()[0])
    print(f"{label:40s} {e:8.2f} {p:7.2f} {e / p:5.2f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  "
          f"rms fit {got:.8g} vs {want:.8g}")
    failed |= abs(got - want) > 1e-3
    label = "gam, three s() terms, 10^5"
    e, p, out_e, out_p, mem_e, mem_p = measure(label, S_GAM_SETUP, S_GAM, P_GAM_SETUP, P_GAM)
    got, sd = (float(v) for v in out_e.split()[:2])
    want = float(out_p.split()[0])
    print(f"{label:40s} {e:8.2f} {p:7.2f} {e / p:5.2f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  "
          f"rms centred fit {got:.6g} vs {want:.6g}")
    failed |= abs(got - want) > 0.02 * sd
    if failed:
        print("smooth_side_by_side: the fits differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
