#!/usr/bin/env python3
"""Writes ssm.S: ssm.filter on a structural model (local linear trend with
missing values) checked against statsmodels KalmanFilter, which starts
from the predicted state A a0, A P0 A' + Q of the engine's filtered start.
Run: python3 make_ssm_script.py > ssm.S
"""
import numpy as np
from statsmodels.tsa.statespace.kalman_filter import KalmanFilter

rng = np.random.default_rng(1234)


def sv(v):
    return 'c(' + ', '.join('NA' if np.isnan(a) else repr(round(float(a), 12))
                            for a in np.ravel(v, order='F')) + ')'


n = 60
slope = 0.2 + np.cumsum(rng.standard_normal(n) * 0.05)
level = np.cumsum(slope + rng.standard_normal(n) * 0.3)
y = np.round(level + rng.standard_normal(n), 6)
y[[5, 6, 20, 41]] = np.nan
A = np.array([[1.0, 1.0], [0.0, 1.0]])
Q = np.diag([0.09, 0.0025])
a0 = np.array([0.0, 0.0])
P0 = np.eye(2) * 100.0
kf = KalmanFilter(k_endog=1, k_states=2, k_posdef=2)
kf.bind(y.copy())
kf['design'] = np.array([[1.0, 0.0]])
kf['obs_cov'] = np.array([[1.0]])
kf['transition'] = A
kf['selection'] = np.eye(2)
kf['state_cov'] = Q
kf.initialize_known(A @ a0, A @ P0 @ A.T + Q)
kf.tolerance = 0
res = kf.filter()
ok = ~np.isnan(y)
e = res.standardized_forecasts_error[0][ok]
logdet = np.sum(np.log(res.forecasts_error_cov[0, 0][ok]))
m = int(ok.sum())
print('# The state-space filter on a local linear trend (level and slope) with')
print('# missing values, against statsmodels (make_ssm_script.py writes this file);')
print('# then the mistakes.')
print('agrees <- function(a, b, tol) all(abs(as.vector(a) - as.vector(b)) < tol)')
print('y <- ' + sv(y))
print('A <- matrix(c(1, 0, 1, 1), 2)')
print('k <- ssm.filter(y, A, diag(c(0.09, 0.0025)), c(1, 0), 1, state = c(0, 0), P = diag(2) * 100)')
print('k$n.used')
print('agrees(k$innovations, %s, 1e-10)' % sv(e))
print('agrees(k$logdet, %r, 1e-10)' % float(logdet))
print('agrees(k$loglik, %r, 1e-09)' % float(-2 * res.llf))
print('agrees(k$state, %s, 1e-10)' % sv(res.filtered_state[:, -1]))
print('z <- try(ssm.filter(y, A, diag(3), c(1, 0), 1))')
print('z <- try(ssm.filter(y, A, diag(2), c(1, 0, 0), 1))')
print('z <- try(ssm.filter(y, A, diag(2), c(1, 0), -1))')
