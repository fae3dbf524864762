#!/usr/bin/python3
# The perspective plot's hidden-line masking modelled in Python from the
# plot's rules: the view words kept in single precision, the grid's edges
# walked nearest first along diagonals from the eye's slice, each edge
# stepped raster by raster against floating horizons, the runs of each
# kind (1 above the upper horizon, 2 between, 3 below the lower) as
# segments.  Writes masking_table.inc, the segments of a tilted bowl on a
# 6 x 6 grid seen from in front (one pass) and from beside (two passes),
# which perspective_test.cc compares with what persp_ draws.
# Run with Debian's /usr/bin/python3 (numpy):  /usr/bin/python3 make_masking.py
import math
import os
import numpy as np

f32 = np.float32


def bowl(n):
    z = np.zeros((n, n), dtype=f32)  # z[i, j], i the x index
    for j in range(n):
        for i in range(n):
            x = f32(-1) + f32(2.0) * f32(i) / f32(n - 1)
            y = f32(-1) + f32(2.0) * f32(j) / f32(n - 1)
            z[i, j] = x * x + y * y + f32(0.3) * x
    return z


def picture(z, xlen, ylen, ex, ey, ez, W, H):
    nx, ny = z.shape
    xlen, ylen, ex, ey, ez = f32(xlen), f32(ylen), f32(ex), f32(ey), f32(ez)
    rho = math.hypot(float(ex), float(ey))
    R = f32(math.sqrt(float(ex) ** 2 + float(ey) ** 2 + float(ez) ** 2))
    dx = f32(f32(2) * xlen / f32(nx - 1))
    dy = f32(f32(2) * ylen / f32(ny - 1))
    kv, ku = f32(float(R) / rho), f32(1 / rho)
    R2 = float(R) * float(R)

    def gx(i): return (i - 1) * float(dx) - float(xlen)
    def gy(j): return (j - 1) * float(dy) - float(ylen)

    def project(X, Y, Z):
        t = R2 / (R2 - (Z * float(ez) + X * float(ex) + Y * float(ey)))
        return t * float(ku) * (Y * float(ex) - X * float(ey)), ((Z - float(ez)) * t + float(ez)) * float(kv)

    us, vs = [], []
    for j in range(1, ny + 1):
        for i in range(1, nx + 1):
            u, v = project(gx(i), gy(j), float(z[i - 1, j - 1]))
            us.append(u), vs.append(v)
    umin, umax, vmin, vmax = min(us), max(us), min(vs), max(vs)
    s = min((W - 20) / (umax - umin), (H - 20) / (vmax - vmin))
    S, ox, oy = float(f32(s)), float(f32((W - s * (umax + umin)) / 2)), float(f32((H - s * (vmax + vmin)) / 2))

    def raster(u, v): return (math.trunc(S * u + ox), math.trunc(S * v + oy))
    def grid(i, j): return raster(*project(gx(i), gy(j), float(z[i - 1, j - 1])))

    cols = max(W, 1024) + 1
    segments = []
    hor = {}

    def reset():
        hor["up"], hor["lo"] = [0] * cols, [H] * cols

    def line(a, b):
        # every raster point of the line, the end last
        (x, y), (x2, y2) = a, b
        da, db = abs(x2 - x), abs(y2 - y)
        sx, sy = (1 if x2 >= x else -1), (1 if y2 >= y else -1)
        q = p = 0
        pts = []
        if da >= db:
            while x != x2:
                pts.append((x, y))
                if q > p: p, y, q = p + da - q, y + sy, 0
                q, x = q + db, x + sx
        else:
            while y != y2:
                pts.append((x, y))
                if q > p: p, x, q = p + db - q, x + sx, 0
                q, y = q + da, y + sy
        pts.append((x2, y2))
        up, lo = hor["up"], hor["lo"]
        wu, wl = list(up), list(lo)
        run = None
        for k, (px, py) in enumerate(pts):
            kind = 1 if py > up[px] else 3 if py < lo[px] else 2
            if run is None:
                run = [kind, (px, py)]
            elif kind != run[0]:
                segments.append((run[1], prev, run[0]))
                run = [kind, (px, py)]
            if k == len(pts) - 1:
                segments.append((run[1], (px, py), run[0]))
            wl[px], wu[px] = min(wl[px], py), max(wu[px], py)
            prev = (px, py)
        hor["up"], hor["lo"] = wu, wl

    in_front = ey <= -ylen
    J = 2 if ey < -ylen else math.trunc(float(f32(f32(ey + ylen) / dy) + f32(2)))
    J = min(max(J, 2), ny)
    sl = [None] * (nx + 1)
    for i in range(1, nx + 1):
        if in_front:
            sl[i] = grid(i, 1)
        else:
            a, b = z[i - 1, J - 2], z[i - 1, J - 1]
            f = (float(ey) - gy(J - 1)) / float(dy)
            sl[i] = raster(*project(gx(i), float(ey), float(a) + f * float(b - a)))

    def sweep(far):
        reset()
        prev = sl[1]
        rows = range(J, ny + 1) if far else range(J - 1, 0, -1)
        for r in rows:
            line(prev, grid(1, r)); prev = grid(1, r)
        if far and in_front:
            for i in range(2, nx + 1): line(sl[i - 1], sl[i])
        last = list(sl)
        for d in range(1, (ny + nx - J - 1 if far else nx + J - 3) + 1):
            carried = None
            for c in range(1, d + 1):
                r = J + d - c if far else J - d + c - 1
                if r < 1 or r > ny or c + 1 > nx: continue
                L = grid(c, r) if (c == 1 or r == 1 or r == ny) else carried
                P = grid(c + 1, r)
                line(P, L); line(P, last[c + 1])
                carried, last[c + 1] = last[c + 1], P

    sweep(True)
    if not in_front: sweep(False)
    return sorted((a[0], a[1], b[0], b[1], k) for a, b, k in segments)


views = {"front": (-3.0, -2.5, 2.0), "beside": (-3.0, 0.35, 1.4)}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "masking_table.inc")
with open(out, "w") as f:
    f.write("// Made by make_masking.py: x0, y0, x1, y1 and kind of every segment\n")
    f.write("// persp_ draws for the 6 x 6 bowl, sorted; per view, after its count.\n")
    for name, (ex, ey, ez) in views.items():
        segs = picture(bowl(6), 1, 1, ex, ey, ez, 600, 450)
        f.write("// %s: eye (%g, %g, %g), %d segments\n" % (name, ex, ey, ez, len(segs)))
        f.write("const int32_t masking_%s[][5] = {\n" % name)
        for sgm in segs:
            f.write("    {%d, %d, %d, %d, %d},\n" % sgm)
        f.write("};\n")
