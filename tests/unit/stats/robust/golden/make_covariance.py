#!/usr/bin/env python3
"""Golden values for the covariance and location routines' unit tests.

Writes covariance.txt beside this script: one record per line, a key and
its numbers (repr of doubles; NA and NaN as the words NA and NaN).
  data_N_P      an N-by-P matrix by columns (NA in column 2, NaN in column 3)
  avail_sums    P-by-P centred cross-product sums over present pairs, each
                column centred on the mean of all its present values
  avail_pairs   P-by-P counts of present pairs
  plain_N       two columns of N rows and their exact centred sums (fsum)
  loc_K         data, weights, psi code, tuning constant and the root of
                sum w*psi(x - t) = 0 (statsmodels psi, scipy brentq)
Run: python3 make_covariance.py
"""
import math
import os

import numpy as np
from scipy.optimize import brentq
from statsmodels.robust.norms import HuberT, TukeyBiweight

rng = np.random.default_rng(20261230)
out = []


def put(key, values):
    words = []
    for v in values:
        if isinstance(v, str):
            words.append(v)
        else:
            words.append(repr(float(v)))
    out.append(key + " " + " ".join(words))


# Available pairs on data with NA (column 2) and NaN (column 3).
n, p = 300, 4
x = rng.normal(size=(n, p)) * [1.0, 3.0, 0.5, 10.0] + [0.0, 100.0, -5.0, 1e4]
na_rows = rng.choice(n, 17, replace=False)
nan_rows = rng.choice(n, 9, replace=False)
words = []
for j in range(p):
    for i in range(n):
        if j == 1 and i in na_rows:
            words.append("NA")
        elif j == 2 and i in nan_rows:
            words.append("NaN")
        else:
            words.append(x[i, j])
put("data_%d_%d" % (n, p), words)
mask = np.ones((n, p), dtype=bool)
mask[na_rows, 1] = False
mask[nan_rows, 2] = False
xm = np.ma.masked_array(x, ~mask)
means = [math.fsum(x[mask[:, j], j]) / mask[:, j].sum() for j in range(p)]
sums, pairs = [], []
for j in range(p):
    for i in range(p):
        both = mask[:, i] & mask[:, j]
        pairs.append(int(both.sum()))
        sums.append(math.fsum((x[both, i] - means[i]) * (x[both, j] - means[j])))
assert np.allclose(np.array(sums).reshape(p, p)[0, 0], ((xm[:, 0] - xm[:, 0].mean()) ** 2).sum())
put("avail_sums", sums)
put("avail_pairs", pairs)

# Complete columns whose row counts are whole numbers of blocks.
for m in (256, 512):
    a = rng.normal(size=m) * 7 + 1e6
    b = rng.normal(size=m) - 3
    ma, mb = math.fsum(a) / m, math.fsum(b) / m
    da, db = a - ma, b - mb
    put("plain_%d" % m, list(a) + list(b) + [math.fsum(da * da), math.fsum(da * db), math.fsum(db * db)])

# Roots of the weighted psi sums (the routine's data are already scaled).
cases = [
    (1, 1.45, rng.standard_t(3, size=25), None),
    (2, 5.0, rng.standard_t(3, size=25), None),
    (1, 1.0, np.concatenate([rng.normal(size=30), [8.0, 9.0, 12.0]]), rng.uniform(0.5, 2, size=33)),
    (2, 4.685, np.concatenate([rng.normal(size=30) + 2.0, [15.0, 20.0]]), rng.uniform(0.5, 2, size=32)),
]
for k, (code, c, data, w) in enumerate(cases):
    w = np.ones_like(data) if w is None else w
    norm = HuberT(c) if code == 1 else TukeyBiweight(c)
    f = lambda t: float(np.sum(w * norm.psi(data - t)))
    mid = float(np.median(data))
    root = brentq(f, mid - 1.5, mid + 1.5, xtol=1e-15, rtol=8.9e-16, maxiter=500)
    put("loc_%d" % k, [len(data)] + list(data) + list(w) + [code, c, root])

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "covariance.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
