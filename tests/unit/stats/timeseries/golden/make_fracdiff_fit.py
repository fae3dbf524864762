#!/usr/bin/env python3
"""Golden estimates of d for fractional noise: held-out series of 300
values simulated from the exact autocovariances (scipy.special.gamma,
Cholesky), and the d that maximises the exact Gaussian likelihood with the
mean by generalised least squares and the innovation variance profiled out
(scipy.optimize.minimize_scalar on [0, 0.5)).
For the first series, the log-likelihood of the fit's form,
-(profile + 2.8378 n)/2, at the points of the forward, central and
backward second differences in d with step 0.1 at d = 0.05, 0.25, 0.45.
Run: python3 make_fracdiff_fit.py > fracdiff_fit.txt
"""
import numpy as np
import scipy.linalg
import scipy.optimize
from scipy.special import gamma



def acov(d, n):
    """gamma(0) = G(1 - 2d) / G(1 - d)^2, gamma(h) = gamma(h - 1) (h - 1 + d) / (h - d)."""
    g = np.empty(n)
    g[0] = gamma(1 - 2 * d) / gamma(1 - d) ** 2
    for h in range(1, n):
        g[h] = g[h - 1] * (h - 1 + d) / (h - d)
    return g


def profile(d, x):
    G = scipy.linalg.toeplitz(acov(d, len(x)))
    L = np.linalg.cholesky(G)
    one = np.ones(len(x))
    z1 = scipy.linalg.solve_triangular(L, one, lower=True)
    zx = scipy.linalg.solve_triangular(L, x, lower=True)
    mu = (z1 @ zx) / (z1 @ z1)
    e = zx - mu * z1
    s2 = e @ e / len(x)
    return len(x) * np.log(s2) + 2 * np.sum(np.log(np.diag(L)))


if __name__ == "__main__":
    n = 300
    rng = np.random.default_rng(4501)
    for d in (0.1, 0.3, 0.45):
        L = np.linalg.cholesky(scipy.linalg.toeplitz(acov(d, n)))
        x = np.round(L @ rng.standard_normal(n) + 2, 5).astype(np.float32).astype(float)
        r = scipy.optimize.minimize_scalar(lambda u: profile(u, x), bounds=(0.0, 0.499), method='bounded',
                                           options={'xatol': 1e-10})
        print('d', d, 'estimate', repr(float(r.x)))
        print('x', ' '.join(repr(float(v)) for v in x))
        if d == 0.1:
            first = x
    # d, then the first and second points of each case: forward, central,
    # backward.
    for d, first_at, second_at in ((0.05, 0.15, 0.25), (0.25, 0.15, 0.35), (0.45, 0.35, 0.25)):
        values = [-(profile(u, first) + 2.8378 * n) / 2 for u in (d, first_at, second_at)]
        print('lik', d, ' '.join(repr(float(v)) for v in values))
