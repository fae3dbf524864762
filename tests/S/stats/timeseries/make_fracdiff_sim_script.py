#!/usr/bin/env python3
"""Writes fracdiff_sim.S: fracdiff.sim with given innovations against the
Durbin-Levinson (Cholesky) construction of fractional noise from its exact
autocovariances (scipy.special.gamma) followed by the ARMA filter (numpy,
scipy.signal.lfilter), to 1e-10.
Run: python3 make_fracdiff_sim_script.py > fracdiff_sim.S
"""
import os
import sys

import numpy as np
import scipy.linalg
import scipy.signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../unit/ts/golden'))
from make_fracdiff_fit import acov  # noqa: E402

rng = np.random.default_rng(1311)


def simulate(n, ar, ma, d, mu, e):
    q = len(ma)
    noise = np.linalg.cholesky(scipy.linalg.toeplitz(acov(d, n + q))) @ e
    u = noise[q:] - sum(ma[j] * noise[q - 1 - j:q - 1 - j + n] for j in range(q))
    return scipy.signal.lfilter([1.0], np.r_[1.0, -np.array(ar, dtype=float)], u) + mu


def sv(v):
    return 'c(' + ', '.join(repr(round(float(a), 12)) for a in v) + ')'


out = ['''# fracdiff.sim with given innovations against the exact construction of
# fractional noise (make_fracdiff_sim_script.py writes this file).
agrees <- function(a, b, tol) all(abs(a - b) < tol)''']
w = out.append
for n, ar, ma, d, mu in [(40, [], [], 0.3, 0.0), (40, [0.5], [], 0.2, 1.5), (40, [], [0.4], 0.35, -2.0),
                         (40, [0.3, -0.2], [0.25], 0.1, 0.0)]:
    e = np.round(rng.standard_normal(n + len(ma)), 6)
    s = simulate(n, ar, ma, d, mu, e)
    w('e <- ' + sv(e))
    w('z <- fracdiff.sim(%d, ar = %s, ma = %s, d = %r, innov = e, mu = %r)' % (
        n, sv(ar) if ar else 'NULL', sv(ma) if ma else 'NULL', d, mu))
    w('agrees(z$series, %s, 1e-10)' % sv(s))
w('# d = 0 without ARMA terms gives the innovations back, shifted by mu.')
w('fracdiff.sim(5, d = 0, innov = c(0.5, -1, 2, 0.25, 3), mu = 2)$series')
print('\n'.join(out))
