#!/usr/bin/env python3
"""Writes arima_diff.S: one-step predictions of differenced models through
arima.filt beside statsmodels SARIMAX.  The engine takes the first p + d
values (d counting seasonal lags) as known; SARIMAX is given an exact
diffuse start for its d integrated states and the stationary start for the
ARMA part, which conditions on the same values, so from the first
prediction the engine makes the two agree (predictions to 1e-10, variances,
scaled by the engine's sigma2, likewise).  With SARIMAX's default
approximate diffuse start (variance 1e6) they differ by about 1e-6 at first,
shrinking as the start is forgotten.
Run: python3 make_arima_diff_script.py > arima_diff.S
"""
import os
import warnings

os.environ.setdefault('OPENBLAS_NUM_THREADS', '1')

import numpy as np
import scipy.signal
from statsmodels.tsa.statespace.initialization import Initialization
from statsmodels.tsa.statespace.sarimax import SARIMAX

warnings.simplefilter('ignore')  # the diffuse start's note on burn-in
rng = np.random.default_rng(20261231)


def sv(v):
    return 'c(' + ', '.join('NA' if np.isnan(a) else repr(round(float(a), 12)) for a in np.ravel(v)) + ')'


def integrated(n, ma, ar, lags, burn=200):
    """A series whose differences at the given lags follow the ARMA model."""
    w = scipy.signal.lfilter(ma, ar, rng.standard_normal(n + burn))[burn:]
    for lag in lags:
        x = np.zeros(n)
        for t in range(n):
            x[t] = w[t] + (x[t - lag] if t >= lag else 0.0)
        w = x
    return np.round(w, 6)


def sarimax_filter(x, order, seasonal, params):
    m = SARIMAX(x, order=order, seasonal_order=seasonal, trend='n')
    d = order[1] + seasonal[1] * seasonal[3]
    ini = Initialization(m.k_states)
    ini.set((0, d), 'diffuse')
    ini.set((d, m.k_states), 'stationary')
    m.ssm.initialization = ini
    m.ssm.tolerance = 0
    f = m.filter(np.array(params))
    return f.forecasts[0], f.forecasts_error_cov[0, 0]


HEAD = """# Differenced models through arima.filt beside SARIMAX with an exact
# diffuse start for the integrated states (make_arima_diff_script.py writes
# this file): after the engine's conditioning values the predictions agree
# to 1e-10 and the prediction variances, over sigma2, likewise.
agrees <- function(a, b, tol) all(is.na(a) == is.na(b)) && all(abs(a - b)[!is.na(a)] < tol)"""
out = [HEAD]
w = out.append
cases = [
    # S model, order, seasonal order, SARIMAX params (MA sign flipped), series
    ('list(order = c(1, 1, 0), ar = 0.6)', (1, 1, 0), (0, 0, 0, 0), [0.6, 1.0],
     integrated(120, [1], [1, -0.6], [1]), None),
    ('list(order = c(0, 1, 1), ma = 0.5)', (0, 1, 1), (0, 0, 0, 0), [-0.5, 1.0],
     integrated(120, [1, -0.5], [1], [1]), 40),
    ('list(list(order = c(0, 1, 1), ma = 0.4), list(order = c(0, 1, 1), ma = 0.6, period = 12))',
     (0, 1, 1), (0, 1, 1, 12), [-0.4, -0.6, 1.0],
     integrated(144, np.convolve([1, -0.4], np.r_[1, np.zeros(11), -0.6]), [1], [1, 12]), 70),
]
for model, order, seasonal, params, x, missing in cases:
    x = x.copy()
    if missing is not None:
        x[missing] = np.nan
    pred, var = sarimax_filter(x, order, seasonal, params)
    ncond = order[0] + order[1] + (seasonal[0] + seasonal[1]) * seasonal[3]
    pred[:ncond] = np.nan
    var[:ncond] = np.nan
    w('x <- ' + sv(x))
    w('f <- arima.filt(x, %s)' % model)
    w('f$n.cond')
    w('agrees(f$pred, %s, 1e-10)' % sv(pred))
    w('agrees(f$pred.var/f$sigma2, %s, 1e-10)' % sv(var))
print('\n'.join(out))
