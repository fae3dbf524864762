#!/usr/bin/env python3
"""Writes arima2.S: fits of held-out MA(1) and seasonal AR(1)x(1)_12 series
against minima found here without the engine.  The MA(1) minimum is that of
the dense-Cholesky criterion of tests/unit/stats/timeseries/golden/make_arima.py, checked
here against statsmodels SARIMAX's exact likelihood (whose MA sign is the
opposite of S's); the seasonal AR fit is conditional least squares
(scipy least_squares), which is the criterion when there is no MA part.
Run: python3 make_arima2_script.py > arima2.S
"""
import os
import sys

os.environ.setdefault('OPENBLAS_NUM_THREADS', '1')

import numpy as np
import scipy.optimize
from statsmodels.tsa.statespace.sarimax import SARIMAX

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../unit/ts/golden'))
from make_arima import dense_criterion, model_polys  # noqa: E402
import scipy.signal  # noqa: E402

rng = np.random.default_rng(20261230)


def sv(v):
    return 'c(' + ', '.join(repr(round(float(a), 12)) for a in np.ravel(v)) + ')'


def series(n, comps, burn=300):
    ar, ma, df = model_polys(comps)
    e = rng.standard_normal(n + burn)
    return np.round(scipy.signal.lfilter(ma, np.convolve(ar, df), e)[burn:], 6)


HEAD = """# Held-out MA(1) and seasonal AR fits against independent minima
# (make_arima2_script.py writes this file; coefficients to 1e-5, where the
# optimiser's own tolerance limits them, criteria to 1e-8 relative).
rel <- function(a, b) max(abs(as.vector(a) - as.vector(b))/abs(as.vector(b)))
agrees <- function(a, b, tol) all(abs(as.vector(a) - as.vector(b)) < tol)"""
out = [HEAD]
w = out.append

# MA(1): exact likelihood; the criterion is n log(sigma2) + log det.
x = series(180, [((0, 0, 1), 1, [], [0.45])])
f = lambda u: dense_criterion(x, None, [((0, 0, 1), 1, [], [u])], 0)[0]
r = scipy.optimize.minimize_scalar(f, bounds=(-0.99, 0.99), method='bounded',
                                   options={'xatol': 1e-12})
theta = r.x
crit, sigma2 = dense_criterion(x, None, [((0, 0, 1), 1, [], [theta])], 0)[:2]
mod = SARIMAX(x, order=(0, 0, 1), trend='n', concentrate_scale=True)
llf = mod.loglike(np.array([-theta]))
assert abs(-2 * llf - len(x) * (1 + np.log(2 * np.pi)) - crit) < 1e-8 * abs(crit)
w('x <- ' + sv(x))
w('m <- arima.mle(x, list(order = c(0, 0, 1)))')
w('agrees(m$model$ma, %r, 1e-05)' % float(theta))
w('rel(m$loglik, %r) < 1e-08' % float(crit))
w('rel(m$sigma2, %r) < 1e-08' % float(sigma2))
w('c(m$n.used, m$n.cond)')

# AR(1)x(1)_12: residuals from lag 13 on.
x = series(240, [((1, 0, 0), 1, [0.5], []), ((1, 0, 0), 12, [0.4], [])])


def resid(u):
    ar, _, _ = model_polys([((1, 0, 0), 1, [u[0]], []), ((1, 0, 0), 12, [u[1]], [])])
    return np.array([np.dot(ar, x[t - np.arange(14)]) for t in range(13, len(x))])


u = scipy.optimize.least_squares(resid, [0.1, 0.1], xtol=1e-15, ftol=1e-15, gtol=1e-15).x
e = resid(u)
N = len(e)
crit = N * np.log(np.dot(e, e) / N)
w('x <- ' + sv(x))
w('s <- arima.mle(x, list(list(order = c(1, 0, 0)), list(order = c(1, 0, 0), period = 12)))')
w('agrees(c(s$model[[1]]$ar, s$model[[2]]$ar), %s, 1e-05)' % sv(u))
w('rel(s$loglik, %r) < 1e-08' % float(crit))
w('rel(s$sigma2, %r) < 1e-08' % float(np.dot(e, e) / N))
w('c(s$n.used, s$n.cond)')
print('\n'.join(out))
