#!/usr/bin/env python3
"""Writes arima.S: ARIMA fits, filtering, forecasts and simulation checked
against references computed here without the engine.  The criterion is the
dense-Cholesky one of tests/unit/stats/timeseries/golden/make_arima.py (cross-checked there
against statsmodels SARIMAX); its minimum is found by scipy; pure AR fits are
least squares; filtering and forecasts are statsmodels SARIMAX at the given
coefficients; simulations are scipy.signal.lfilter; the variance of the
coefficients inverts the information matrix of make_ahess.py (sums of
psi-weight products) at the reference coefficients.
Run: python3 make_arima_script.py > arima.S
"""
import os
import sys

os.environ.setdefault('OPENBLAS_NUM_THREADS', '1')

import numpy as np
import scipy.optimize
import scipy.signal
from statsmodels.tsa.statespace.sarimax import SARIMAX

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../unit/ts/golden'))
from make_arima import dense_criterion, model_polys  # noqa: E402
from make_ahess import info  # noqa: E402

rng = np.random.default_rng(4711)


def sv(v):
    return 'c(' + ', '.join(repr(round(float(a), 12)) for a in np.ravel(v, order='F')) + ')'


def series(n, comps, burn=300):
    ar, ma, df = model_polys(comps)
    e = rng.standard_normal(n + burn)
    y = scipy.signal.lfilter(ma, np.convolve(ar, df), e)
    return np.round(y[burn:] if len(df) == 1 else scipy.signal.lfilter(ma, np.convolve(ar, df), e[:n]), 6)


def fit(x, X, make, start):
    f = lambda u: dense_criterion(x, X, make(u), 0)[0]
    r = scipy.optimize.minimize(f, start, method='Nelder-Mead',
                                options={'xatol': 1e-9, 'fatol': 1e-12, 'maxiter': 4000})
    return r.x, dense_criterion(x, X, make(r.x), 0)


out = []
w = out.append
w('# ARIMA fits as users run them: AR, ARMA, the airline model and a regression')
w('# with ARMA errors against independent minima (make_arima_script.py writes')
w('# this file), printing, filtering with missing values, forecasts, simulation')
w('# from given innovations, and the mistakes users make.')
w('agrees <- function(a, b, tol) all(abs(as.vector(a) - as.vector(b)) < tol)')

# AR(2): conditional least squares.
x = series(150, [((2, 0, 0), 1, [0.5, -0.3], [])])
Z = np.column_stack([x[1:-1], x[:-2]])
phi = np.linalg.lstsq(Z, x[2:], rcond=None)[0]
crit = dense_criterion(x, None, [((2, 0, 0), 1, list(phi), [])], 0)
w('x <- ' + sv(x))
w('f <- arima.mle(x, list(order = c(2, 0, 0)))')
w('agrees(f$model$ar, %s, 1e-05)' % sv(phi))
w('agrees(f$loglik, %r, 1e-07)' % float(crit[0]))
w('agrees(f$sigma2, %r, 1e-07)' % float(crit[1]))
w('c(f$n.used, f$n.cond)')
w('agrees(f$var.coef, %s, 1e-06)' % sv(np.linalg.inv(info([list(phi), [], [], []], 1)) / 148))
w('f$aic - f$loglik')

# AR(2) forecasts and filtering with missing values at the reference fit.
params = list(phi) + [float(crit[1])]
res = SARIMAX(x, order=(2, 0, 0), trend='n').filter(np.array(params))
fc = res.get_forecast(6)
w('p <- arima.forecast(x, f, 6)')
w('agrees(p$mean, %s, 1e-05)' % sv(fc.predicted_mean))
w('agrees(p$std.err, %s, 1e-05)' % sv(np.sqrt(fc.var_pred_mean)))
w('tsp(p$mean)')
xm = x[:40].copy()
xm[[9, 10, 22]] = np.nan
mod = SARIMAX(xm, order=(2, 0, 0), trend='n')
mod.ssm.tolerance = 0
rf = mod.filter(np.array(list(phi) + [1.0]))
w('xm <- x[1:40]')
w('xm[c(10, 11, 23)] <- NA')
w('h <- arima.filt(xm, list(order = c(2, 0, 0), ar = %s))' % sv(phi))
w('agrees(h$pred[-(1:2)], %s, 1e-10)' % sv(rf.forecasts[0][2:]))
w('agrees(h$pred.var[-(1:2)] / h$sigma2, %s, 1e-10)' % sv(rf.forecasts_error_cov[0, 0][2:]))
w('h$pred[1:2]')
w('h$filtered[c(10, 11, 12)] == c(h$pred[10:11], xm[12])')
w('h$n.used')

# ARMA(1,1).
comps = lambda u: [((1, 0, 1), 1, [u[0]], [u[1]])]
x = series(200, comps([0.6, 0.3]))
u, crit = fit(x, None, comps, [0.3, 0.1])
w('x <- ' + sv(x))
w('g <- arima.mle(x, list(order = c(1, 0, 1)))')
w('agrees(c(g$model$ar, g$model$ma), %s, 1e-05)' % sv(u))
w('agrees(g$loglik, %r, 1e-06)' % float(crit[0]))
w('agrees(g$var.coef, %s, 1e-05)' % sv(np.linalg.inv(info([[u[0]], [], [u[1]], []], 1)) / 199))
w('dimnames(g$var.coef)')

# The airline model.
air = lambda u: [((0, 1, 1), 1, [], [u[0]]), ((0, 1, 1), 12, [], [u[1]])]
x = 100 + series(120, air([0.4, 0.6]))
u, crit = fit(x, None, air, [0.2, 0.2])
w('x <- rts(' + sv(x) + ', start = 1990, frequency = 12)')
w('a <- arima.mle(x, list(list(order = c(0, 1, 1)), list(order = c(0, 1, 1), period = 12)))')
w('agrees(c(a$model[[1]]$ma, a$model[[2]]$ma), %s, 1e-05)' % sv(u))
w('agrees(a$loglik, %r, 1e-06)' % float(crit[0]))
w('c(a$n.used, a$n.cond)')
w('agrees(a$var.coef, %s, 1e-06)' % sv(np.linalg.inv(info([[], [], [u[0]], [u[1]]], 12)) / 107))

# A regression with ARMA(1,1) errors.
n = 160
X = np.column_stack([np.ones(n), np.arange(1, n + 1) / n])
x = np.round(series(n, comps([0.5, 0.4])) + X @ np.array([2.0, -1.5]), 6)
u, crit = fit(x, X, comps, [0.3, 0.1])
w('x <- ' + sv(x))
w('X <- cbind(1, (1:%d)/%d)' % (n, n))
w('r <- arima.mle(x, list(order = c(1, 0, 1)), xreg = X)')
w('agrees(c(r$model$ar, r$model$ma), %s, 1e-05)' % sv(u))
w('agrees(r$reg.coef, %s, 1e-04)' % sv(crit[2]))

# Simulation reproduces a series from its innovations.
e = np.round(rng.standard_normal(30), 6)
s0 = np.round(rng.standard_normal(10), 6)
ar, ma, df = model_polys([((1, 1, 1), 1, [0.5], [0.3])])
y = scipy.signal.lfilter(ma, np.convolve(ar, df), np.concatenate([s0, e]))[10:]
w('e <- ' + sv(e))
w('s0 <- ' + sv(s0))
w('y <- arima.sim(list(order = c(1, 1, 1), ar = 0.5, ma = 0.3), innov = e, start.innov = s0)')
w('agrees(y, %s, 1e-12)' % sv(y))
w('agrees(arima.sim(list(order = c(1, 0, 0), ar = 0.5), innov = c(0, 0, 0), start.innov = 1), 0.5^(1:3) * sqrt(1/0.75), 1e-15)')
w('set.seed(1)')
w('length(arima.sim(list(order = c(0, 0, 2), ma = c(0.5, 0.2)), 25))')

# Printing (to digits the fit is good to), and the mistakes.
w('options(digits = 4)')
w('f')
w('a')
w('z <- try(arima.mle(x, list(order = c(1, 0, 0), ar = 1.2)))')
w('z <- try(arima.mle(x, list(order = c(2, 0, 0), ar = 0.5)))')
w('z <- try(arima.mle(x[1:3], list(order = c(3, 0, 0))))')
w('z <- try(arima.mle(x, list(order = c(1, -1, 0))))')
w('z <- try(arima.mle(x, list(order = c(0, 0, 1), ma = 1.5)))')
w('z <- try(arima.sim(list(order = c(1, 0, 0), ar = 1), 10))')
w('z <- try(arima.forecast(x, f))')
w('# A singular regression warns and gives NA coefficients; repeated roots')
w('# leave var.coef unavailable with the reason.')
w('options(warn = 1)')
w('s <- arima.mle(x, list(order = c(1, 0, 0)), xreg = cbind(X, X[, 2]))')
w('s$reg.coef')
w('.arima.var.coef(.arima.components(list(order = c(2, 0, 0), ar = c(1, -0.25))), 100)$reason')
print('\n'.join(out))
