#!/usr/bin/env python3
"""How many digits of Lanczos1's certified residual sum of squares a fit in
double precision can hold: the problem is solved by Gauss-Newton in 40-digit
arithmetic (mpmath), and its sum of squares is then evaluated in doubles at
that optimum rounded to doubles.  The residuals are some 1e-13 against
values near 1, so the rounding of every fitted value moves them by a part
in a thousand.

    /usr/bin/python3 tests/S/nist/lanczos1_rss.py   (NIST_NLS: the data)
"""
import math
import os
import sys

import mpmath
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "numerical", "optimisation", "nist"))
import make_nist  # noqa: E402

mpmath.mp.dps = 40
rows, params, rss = make_nist.read("Lanczos1")
y = [mpmath.mpf(r[0]) for r in rows]
x = [mpmath.mpf(r[1]) for r in rows]
b = [mpmath.mpf(p[3]) for p in params]
for _ in range(30):
    J = mpmath.matrix(len(x), 6)
    r = mpmath.matrix(len(x), 1)
    for i, xi in enumerate(x):
        e = [mpmath.exp(-b[1] * xi), mpmath.exp(-b[3] * xi), mpmath.exp(-b[5] * xi)]
        r[i] = y[i] - (b[0] * e[0] + b[2] * e[1] + b[4] * e[2])
        J[i, 0], J[i, 1] = e[0], -b[0] * xi * e[0]
        J[i, 2], J[i, 3] = e[1], -b[2] * xi * e[1]
        J[i, 4], J[i, 5] = e[2], -b[4] * xi * e[2]
    step = mpmath.qr_solve(J, r)[0]
    b = [bi + si for bi, si in zip(b, step)]
exact = sum(ri ** 2 for ri in r)
bd = [float(bi) for bi in b]
xd, yd = np.array([float(v) for v in x]), np.array([float(v) for v in y])
f = bd[0] * np.exp(-bd[1] * xd) + bd[2] * np.exp(-bd[3] * xd) + bd[4] * np.exp(-bd[5] * xd)
double = float(np.sum((yd - f) ** 2))
cert = float(rss)
print("certified", cert, "40 digits", mpmath.nstr(exact, 12), "in doubles", double)
print("digits: 40-digit optimum %.1f, in doubles %.1f" % (
    -math.log10(abs(float(exact) - cert) / cert), -math.log10(abs(double - cert) / cert)))
print("parameter digits of the 40-digit optimum:",
      " ".join("%.1f" % -math.log10(abs(float(bi) - float(p[3])) / float(p[3])) for bi, p in zip(b, params)))
