#!/usr/bin/env python3
"""Golden values for the general state-space Kalman filter: statsmodels
KalmanFilter on a local-level model and a two-state (AR(2) companion with a
regressor) model, both with missing values.  The engine's filter starts from
the filtered state before the first time, so statsmodels is initialised with
the predicted state A a0 and covariance A P0 A' + Q; regressor columns
start from a zero state.
Run: python3 make_gen_kal.py > gen_kal.txt
"""
import numpy as np
from statsmodels.tsa.statespace.kalman_filter import KalmanFilter

rng = np.random.default_rng(77)


def fmt(v):
    return ' '.join(repr(float(a)) for a in np.ravel(v, order='F'))


def case(name, A, Q, h, R, a0, P0, y, X):
    r = A.shape[0]
    cols = [y] + ([X[:, j] for j in range(X.shape[1])] if X is not None else [])
    out = []
    for k, v in enumerate(cols):
        # A regressor is filtered with the series' gains: skipped where the
        # series is missing, started from a zero state.
        v = v.copy()
        v[np.isnan(y)] = np.nan
        start = a0 if k == 0 else np.zeros(r)
        kf = KalmanFilter(k_endog=1, k_states=r, k_posdef=r)
        kf.bind(v)
        kf['design'] = h.reshape(1, r)
        kf['obs_cov'] = np.array([[R]])
        kf['transition'] = A
        kf['selection'] = np.eye(r)
        kf['state_cov'] = Q
        kf.initialize_known(A @ start, A @ P0 @ A.T + Q)
        kf.tolerance = 0
        res = kf.filter()
        ok = ~np.isnan(y)
        out.append(res.standardized_forecasts_error[0][ok])
        if len(out) == 1:
            logsum = np.sum(np.log(res.forecasts_error_cov[0, 0][ok]))
    print('case', name)
    print('r', r)
    print('A', fmt(A)); print('Q', fmt(Q)); print('h', fmt(h)); print('R', repr(float(R)))
    print('a0', fmt(a0)); print('P0', fmt(P0))
    print('y', ' '.join('nan' if np.isnan(v) else repr(float(v)) for v in y))
    print('nreg', 0 if X is None else X.shape[1])
    if X is not None:
        print('X', fmt(X))
    print('innov', fmt(np.column_stack(out)))
    print('logsum', repr(float(logsum)))
    print('end')


n = 80
level = np.cumsum(rng.standard_normal(n) * 0.5)
y = level + rng.standard_normal(n)
y[[3, 4, 30, 31, 32, 70]] = np.nan
case('local_level', np.array([[1.0]]), np.array([[0.25]]), np.array([1.0]), 1.0,
     np.array([0.0]), np.array([[10.0]]), y, None)

A = np.array([[0.6, 0.2], [1.0, 0.0]])
Q = np.array([[1.0, 0.0], [0.0, 0.0]])
X = np.column_stack([np.sin(np.arange(n) / 5.0)])
y2 = rng.standard_normal(n).cumsum() * 0.1 + X[:, 0] * 2
y2[[0, 10, 11, 50]] = np.nan
case('two_state', A, Q, np.array([1.0, 0.0]), 0.5, np.array([0.1, -0.2]),
     np.array([[2.0, 0.3], [0.3, 1.0]]), y2, X)
