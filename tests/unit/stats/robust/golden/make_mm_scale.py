# The M-scale of a residual vector, the root s of
#     sum chi(r_i / s) = (n - np) b,
# by scipy.optimize.brentq with the closed forms of chi (bisquare:
# 1 - (1 - t)^3 inside c, 1 beyond; Huber: min(|u|, c)^2 / 2), for
# mm_scale_test.cc.  Lines: family c b np root, then the residuals.
# Usage: /usr/bin/python3 make_mm_scale.py > mm_scale.txt
import numpy as np
from scipy.optimize import brentq


def chi(u, family, c):
    if family == 2:
        t = (u / c) ** 2
        return np.where(np.abs(u) < c, 1 - (1 - t) ** 3, 1.0)
    return np.minimum(np.abs(u), c) ** 2 / 2


rng = np.random.default_rng(121)
r = np.concatenate([rng.normal(0, 2, 40), [15.0, -22.0, 30.0, 18.0, -40.0]])
n = len(r)
print(" ".join(repr(float(v)) for v in r))
for family, c, b, np_ in [(2, 1.5476, 0.5, 3), (2, 4.685, 0.2, 1), (3, 1.345, 0.4, 2)]:
    f = lambda s: chi(r / s, family, c).sum() - (n - np_) * b
    root = brentq(f, 1e-3, 1e3, xtol=1e-15, rtol=8.9e-16)
    print(family, repr(c), repr(b), np_, repr(root))
