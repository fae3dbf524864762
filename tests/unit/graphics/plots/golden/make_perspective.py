#!/usr/bin/python3
# The perspective projection and picture scaling modelled in numpy float64,
# written as the C++ table perspective_table.inc that perspective_test.cc
# checks persp_ and perspp_ against: a tilted bowl z = x^2 + y^2 + 0.3 x on
# a 9 x 9 grid over [-1, 1]^2, seen from (-4, 0.3, 2) on a 700 x 500
# picture, and a few points off the grid.
# Run with Debian's /usr/bin/python3 (numpy):  /usr/bin/python3 make_perspective.py
import os
import numpy as np

n, W, H = 9, 700, 500
ex, ey, ez = -4.0, 0.3, 2.0
f32 = np.float32
g = (f32(-1) + f32(2) * np.arange(n, dtype=f32) / f32(n - 1)).astype(np.float64)
X, Y = np.meshgrid(g, g, indexing="ij")  # X[i, j] = x(i), Y[i, j] = y(j)
Z = (X.astype(f32) ** 2 + Y.astype(f32) ** 2 + f32(0.3) * X.astype(f32)).astype(np.float64)

R2 = ex * ex + ey * ey + ez * ez
rho = np.hypot(ex, ey)
kv, ku = np.sqrt(R2) / rho, 1 / rho


def project(x, y, z):
    # the point's image on the plane through the origin perpendicular to the eye
    t = R2 / (R2 - (z * ez + x * ex + y * ey))
    return t * ku * (y * ex - x * ey), ((z - ez) * t + ez) * kv


u, v = project(X, Y, Z)
s = min((W - 20) / (u.max() - u.min()), (H - 20) / (v.max() - v.min()))
ox = (W - s * (u.max() + u.min())) / 2
oy = (H - s * (v.max() + v.min())) / 2

extra = [(0.0, 0.0, 0.0), (0.5, -0.5, 1.0), (-1.0, 1.0, 2.5), (0.25, 0.75, -0.5)]
px = np.array([p[0] for p in extra]); py = np.array([p[1] for p in extra]); pz = np.array([p[2] for p in extra])
eu, ev = project(px, py, pz)

rows = []
for j in range(n):
    for i in range(n):
        rows.append((X[i, j], Y[i, j], Z[i, j], s * u[i, j] + ox, s * v[i, j] + oy))
for k in range(len(extra)):
    rows.append((px[k], py[k], pz[k], s * eu[k] + ox, s * ev[k] + oy))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "perspective_table.inc")
with open(out, "w") as f:
    f.write("// Made by make_perspective.py: x, y, z and the picture position (unrounded)\n")
    f.write("// of each grid point of the bowl, by columns, then of points off the grid.\n")
    for r in rows:
        f.write("{%.9g, %.9g, %.9g, %.9g, %.9g},\n" % r)
