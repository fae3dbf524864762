#!/usr/bin/env python3
"""Writes gram_schmidt.txt: held-out matrices (single-precision values, by
columns) and numpy.linalg.qr of them in double precision.  Q and R are
unique up to the sign of each column of Q (row of R); the reference R is
given with a non-negative diagonal.  "insert" cases give a factorisation of
the columns other than column l, the column to insert at l, and the R of
the whole matrix.  One case per line: "qr n p l x: ... r: ...".
"""
import numpy as np

rng = np.random.default_rng(20261231)
out = ["# made by make_gram_schmidt.py; do not edit"]


def nums(v):
    return " ".join(repr(float(a)) for a in v)


def positive_r(x):
    q, r = np.linalg.qr(x)
    s = np.sign(np.diag(r))
    s[s == 0] = 1
    return r * s[:, None]


for n, p, l in [(6, 4, 4), (10, 5, 1), (10, 5, 3), (7, 7, 2), (30, 6, 6)]:
    x = rng.normal(0, 3, (n, p)).astype(np.float32).astype(np.float64)
    out.append(f"qr {n} {p} {l} x: {nums(x.T.ravel())} r: {nums(positive_r(x).T.ravel())}")
# nearly collinear columns: the third is the sum of the first two plus a
# small part of its own, so one projection leaves much rounding behind
x = rng.normal(0, 1, (8, 3))
x[:, 2] = x[:, 0] + x[:, 1] + 1e-3 * rng.normal(0, 1, 8)
x = x.astype(np.float32).astype(np.float64)
out.append(f"qr 8 3 3 x: {nums(x.T.ravel())} r: {nums(positive_r(x).T.ravel())}")
with open(__file__.replace("make_gram_schmidt.py", "gram_schmidt.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
