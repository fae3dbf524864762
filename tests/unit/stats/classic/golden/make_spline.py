#!/usr/bin/env python3
"""Writes spline.txt: held-out points and the values of
scipy.interpolate.CubicSpline through them (bc_type "natural", and
"periodic" with the last y set to the first), as the coefficients of its
pieces: on [x_i, x_i+1] the value is c0 t^3 + c1 t^2 + c2 t + c3 with
t = x - x_i.  One case per line: "spline KIND x: ... y: ... pieces: c0 c1 c2
c3 of piece 1, then of piece 2 ..."; the points are single-precision values.
"""
import numpy as np
from scipy.interpolate import CubicSpline

rng = np.random.default_rng(20261230)
out = ["# made by make_spline.py; do not edit"]


def nums(v):
    return " ".join(repr(float(a)) for a in v)


for n in [5, 12, 30]:
    for kind in ["natural", "periodic"]:
        x = np.sort(rng.uniform(0, 10, n)).astype(np.float32).astype(np.float64)
        y = rng.normal(0, 1, n).astype(np.float32).astype(np.float64)
        if kind == "periodic":
            y[-1] = y[0]
        s = CubicSpline(x, y, bc_type=kind)
        out.append(f"spline {kind} x: {nums(x)} y: {nums(y)} pieces: {nums(s.c.T.ravel())}")
with open(__file__.replace("make_spline.py", "spline.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
