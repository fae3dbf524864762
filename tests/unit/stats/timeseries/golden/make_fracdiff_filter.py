#!/usr/bin/env python3
"""Golden values of the fractional differencing filter without truncation
(terms >= n): the exact Gaussian treatment of fractional noise, from its
autocovariances (scipy.special.gamma) by dense linear algebra: the mean by
generalised least squares, the standardised innovations L^-1 (x - mu) of
the Cholesky factor of the autocovariance matrix over the innovation
variance, and the log determinant.
Run: python3 make_fracdiff_filter.py > fracdiff_filter.txt
"""
import numpy as np
import scipy.linalg
from scipy.special import gamma

rng = np.random.default_rng(2026)
n = 60
x = np.round(rng.standard_normal(n) + 0.5, 4).astype(np.float32).astype(float)


def fmt(v):
    return ' '.join(repr(float(a)) for a in np.ravel(v))


print('x', fmt(x))
for d in (0.0, 0.2, 0.45, -0.3):
    h = np.arange(n)
    if d == 0:
        acov = (h == 0).astype(float)
    else:
        acov = gamma(1 - 2 * d) * gamma(h + d) / (gamma(d) * gamma(1 - d) * gamma(h + 1 - d))
    G = scipy.linalg.toeplitz(acov)
    one = np.ones(n)
    mu = one @ np.linalg.solve(G, x) / (one @ np.linalg.solve(G, one))
    L = np.linalg.cholesky(G)
    # Innovations scaled by their own standard deviations: L = C D^(1/2)
    # with C unit lower triangular, e = C^-1 (x - mu), y = e / sqrt(v).
    diag = np.diag(L)
    C = L / diag
    e = scipy.linalg.solve_triangular(C, x - mu, lower=True, unit_diagonal=True)
    print('d', d, 'mu', repr(float(mu)), 'slogv', repr(float(2 * np.sum(np.log(diag)))))
    print('y', fmt(e / diag))
