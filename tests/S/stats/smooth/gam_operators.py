"""Dense operators of additive-model terms and the dense backfit, shared by
the gam generators: a smoothing-spline term's operator (the observations
averaged onto the distinct values, the cubic smoothing spline on them scaled
to [0, 1] with the smoothing spline's knots, the weighted line taken off)
and Gauss-Seidel backfitting to 1e-13."""
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "unit", "stats", "smooth", "golden"))
from spline_bands import bands, inner_knots  # noqa: E402


def vec(v):
    return "c(" + ", ".join(repr(float(a)) for a in np.ravel(v)) + ")"


def term_operator(x, w, lam):
    """The n x n operator taking a partial residual to the term's smooth."""
    ux = np.unique(x)
    D = (x[:, None] == ux[None, :]).astype(float)
    wd = D.T @ w
    A = (D * w[:, None]).T / wd[:, None]  # weighted means on the distinct values
    u = (ux - ux[0]) / (ux[-1] - ux[0])
    k = inner_knots(len(u))
    inner = [u[(j - 1) * (len(u) - 1) // (k - 1)] for j in range(1, k + 1)]
    t = np.concatenate([[u[0]] * 3, inner, [u[-1]] * 3])
    _, _, _, _, _, B, W, BWB, Pd = bands(u, np.zeros(len(u)), np.sqrt(wd), t)
    H = B @ np.linalg.solve(BWB + lam * Pd, B.T * wd[None, :])
    U = np.column_stack([np.ones(len(u)), u])
    L = U @ np.linalg.solve(U.T @ (U * wd[:, None]), U.T * wd[None, :])
    return D @ (np.eye(len(u)) - L) @ H @ A


def backfit(X, z, w, ops):
    P = X @ np.linalg.solve(X.T @ (X * w[:, None]), X.T * w[None, :])
    f = [np.zeros(len(z)) for _ in ops]
    for _ in range(10000):
        pf = P @ (z - sum(f))
        change = 0
        for j, N in enumerate(ops):
            new = N @ (z - pf - sum(f) + f[j])
            change = max(change, np.abs(new - f[j]).max())
            f[j] = new
        if change < 1e-13:
            break
    pf = P @ (z - sum(f))
    return pf + sum(f), f
