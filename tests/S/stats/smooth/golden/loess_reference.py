#!/usr/bin/env python3
"""Reference values for tests/S/stats/smooth/loess_reference.S: a dense local
regression in numpy (tricube weights on the nf nearest points, squared
radius times max(1, span), minimum-norm weighted least squares) and
statsmodels' lowess, and the interpolated surface of one predictor built from
the same local fits at the vertices of its tree.  Prints S assignments
pasted into the test."""
import numpy as np
from statsmodels.nonparametric.smoothers_lowess import lowess

def data():
    i = np.arange(1, 41, dtype=float)
    x1 = i + 0.3 * np.sin(i * i)
    x2 = np.cos(i * 1.7) * 5 + i / 8
    y = np.sin(x1 / 6) + 0.2 * x2 + 0.1 * np.cos(i * 3.1)
    return x1, x2, y

def terms(dx, degree, caps):
    cols = [np.ones(dx.shape[0])]
    d = dx.shape[1]
    if degree >= 1:
        cols += [dx[:, j] for j in range(d) if caps[j] >= 1]
    if degree == 2:
        for j in range(d):
            if caps[j] < 1:
                continue
            if caps[j] >= 2:
                cols.append(dx[:, j] ** 2)
            for k in range(j + 1, d):
                if caps[k] >= 1:
                    cols.append(dx[:, j] * dx[:, k])
    return np.column_stack(cols)

def operator(x, z, span, degree, dd, caps):
    n = x.shape[0]
    nf = min(n, int(np.floor(n * span)))
    L = np.zeros((z.shape[0], n))
    for r, q in enumerate(z):
        dist = ((x[:, :dd] - q[:dd]) ** 2).sum(axis=1)
        idx = np.argsort(dist, kind="stable")[:nf]
        rho = dist[idx[-1]] * max(1.0, span)
        u = np.sqrt(dist[idx] / rho)
        w = np.clip(1 - u ** 3, 0, None) ** 3
        X = terms(x[idx] - q, degree, caps)
        sw = np.sqrt(w)
        coef_map = np.linalg.pinv(X * sw[:, None]) * sw[None, :]
        L[r, idx] = coef_map[0]
    return L

def stats(L):
    n = L.shape[0]
    M = np.eye(n) - L
    MM = M @ M.T
    return np.trace(L), np.trace(MM), np.trace(MM @ MM)

def trimmed_sd(v):
    v = np.sort(v)
    t = int(np.ceil(0.1 * len(v)))
    return np.std(v[t:len(v) - t], ddof=1)

def show(name, v):
    v = np.atleast_1d(v)
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % t for t in v)))

x1, x2, y = data()
# One predictor, degree 2, span 0.75: fit, statistics, se at new points.
X = x1[:, None]
L = operator(X, X, 0.75, 2, 1, [2])
show("ref1.fit", L @ y)
t, d1, d2 = stats(L)
show("ref1.stats", [t, d1, d2])
s = np.sqrt(np.sum((y - L @ y) ** 2) / d1)
Z = np.array([[3.3], [17.2], [38.9]])
Lz = operator(X, Z, 0.75, 2, 1, [2])
show("ref1.new", Lz @ y)
show("ref1.se", s * np.sqrt((Lz ** 2).sum(axis=1)))
# Two predictors with interaction, degree 1, span 0.5, normalised.
X2 = np.column_stack([x1, x2])
sc = np.array([trimmed_sd(x1), trimmed_sd(x2)])
L = operator(X2 / sc, X2 / sc, 0.5, 1, 2, [1, 1])
show("ref2.fit", L @ y)
show("ref2.stats", list(stats(L)))
# x2 conditionally parametric with its square dropped, degree 2.
L = operator(X2 / sc, X2 / sc, 0.75, 2, 1, [2, 1])
show("ref3.fit", L @ y)
# statsmodels lowess, degree 1, span 0.5 (n span = 20): plain and robust.
show("ref4.plain", lowess(y, x1, frac=0.5, it=0, delta=0, return_sorted=False))
show("ref4.robust", lowess(y, x1, frac=0.5, it=3, delta=0, return_sorted=False))
# A smooth response, for the interpolated surface.
ys = np.sin(x1 / 12) + x1 / 40
show("ref5.fit", operator(X, X, 0.75, 2, 1, [2]) @ ys)
# One predictor, degree 2, span 0.75, the interpolated surface with exact
# statistics: the k-d tree by median cuts (cells of at most
# floor(n span cell) points), the value and slope of the local fit at every
# vertex, the cubic Hermite interpolation between them.

def vertex_rows(x, q, span, degree):
    """The rows of the local fit's value and slope at the point q."""
    n = len(x)
    nf = min(n, int(np.floor(n * span)))
    dist = (x - q) ** 2
    idx = np.argsort(dist, kind="stable")[:nf]
    rho = dist[idx[-1]] * max(1.0, span)
    w = np.clip(1 - np.sqrt(dist[idx] / rho) ** 3, 0, None) ** 3
    sw = np.sqrt(w)
    coef_map = np.linalg.pinv(terms((x[idx] - q)[:, None], degree, [2]) * sw[:, None]) * sw[None, :]
    value, slope = np.zeros(n), np.zeros(n)
    value[idx], slope[idx] = coef_map[0], coef_map[1]
    return value, slope

def interpolated_operator(x, z, span, degree, cell):
    n = len(x)
    xs = np.sort(x)
    margin = 0.005 * (xs[-1] - xs[0])
    leaves, todo = [], [(1, n, xs[0] - margin, xs[-1] + margin)]
    while todo:
        l, u, lo, hi = todo.pop()
        if u - l + 1 <= int(np.floor(n * span * cell)):
            leaves.append((lo, hi))
            continue
        m = (l + u) // 2
        t = xs[m - 1]
        if t in (lo, hi):
            leaves.append((lo, hi))
            continue
        todo += [(l, m, lo, t), (m + 1, u, t, hi)]
    rows = {}
    for lo, hi in leaves:
        for v in (lo, hi):
            if v not in rows:
                rows[v] = vertex_rows(x, v, span, degree)
    L = np.zeros((len(z), n))
    for r, q in enumerate(z):
        # a point on a cut belongs to the cell above it
        lo, hi = [c for c in leaves if c[0] <= q < c[1] or (q == c[1] == max(leaves)[1])][0]
        h, width = (q - lo) / (hi - lo), hi - lo
        phi0, phi1 = (1 - h) ** 2 * (1 + 2 * h), h * h * (3 - 2 * h)
        psi0, psi1 = h * (1 - h) ** 2, h * h * (h - 1)
        L[r] = (phi0 * rows[lo][0] + phi1 * rows[hi][0] +
                (psi0 * rows[lo][1] + psi1 * rows[hi][1]) * width)
    return L

L = interpolated_operator(x1, x1, 0.75, 2, 0.2)
show("ref6.fit", L @ y)
t, d1, d2 = stats(L)
show("ref6.stats", [t, d1, d2])
s = np.sqrt(np.sum((y - L @ y) ** 2) / d1)
show("ref6.se", s * np.sqrt((interpolated_operator(x1, Z[:, 0], 0.75, 2, 0.2) ** 2).sum(axis=1)))
