#!/usr/bin/env python3
"""Reference values for tests/S/smooth/loess_direct.S: a dense local
regression in numpy (tricube weights on the nf nearest points, squared
radius times max(1, span), minimum-norm weighted least squares) and
statsmodels' lowess.  Prints S assignments pasted into the test."""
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
