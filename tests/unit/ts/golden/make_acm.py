#!/usr/bin/env python3
"""Golden values for the ACM filter and smoother with a psi that never bounds:
they are then the Kalman filter and fixed-interval smoother of the AR(2)
model observed with additive noise, from statsmodels KalmanFilter (state
(x_t, x_(t-1)), companion transition, start from the filtered state 0 with
covariance P0, so the first prediction covariance is Phi P0 Phi' + s2 e1 e1').
Run: python3 make_acm.py > acm.txt
"""
import numpy as np
from statsmodels.tsa.statespace.kalman_filter import KalmanFilter

rng = np.random.default_rng(5)
n, phi, s2, v0 = 50, np.array([0.6, -0.2]), 1.0, 0.5
x = np.zeros(n)
for t in range(n):
    x[t] = (phi[0] * x[t - 1] if t >= 1 else 0) + (phi[1] * x[t - 2] if t >= 2 else 0) + rng.standard_normal()
y = np.round(x + np.sqrt(v0) * rng.standard_normal(n), 5).astype(np.float32).astype(float)
T = np.array([[phi[0], phi[1]], [1.0, 0.0]])
P0 = np.array([[2.0, 0.5], [0.5, 2.0]])
kf = KalmanFilter(k_endog=1, k_states=2, k_posdef=1)
kf.bind(y.copy())
kf['design'] = np.array([[1.0, 0.0]])
kf['obs_cov'] = np.array([[v0]])
kf['transition'] = T
kf['selection'] = np.array([[1.0], [0.0]])
kf['state_cov'] = np.array([[s2]])
kf.initialize_known(np.zeros(2), T @ P0 @ T.T + np.diag([s2, 0.0]))
kf.tolerance = 0
from statsmodels.tsa.statespace.kalman_smoother import KalmanSmoother  # noqa: E402
ks = KalmanSmoother(k_endog=1, k_states=2, k_posdef=1)
ks.bind(y.copy())
for k in ('design', 'obs_cov', 'transition', 'selection', 'state_cov'):
    ks[k] = kf[k]
ks.initialize_known(np.zeros(2), T @ P0 @ T.T + np.diag([s2, 0.0]))
ks.tolerance = 0
f = kf.filter()
s = ks.smooth()


def fmt(v):
    return ' '.join(repr(float(a)) for a in np.ravel(v))


print('y', fmt(y))
print('phi', fmt(phi))
print('P0', fmt(P0.ravel(order='F')))
print('s2', s2)
print('v0', v0)
print('filt', fmt(f.filtered_state[0]))
print('filtsd', fmt(np.sqrt(f.filtered_state_cov[0, 0])))
print('smooth', fmt(s.smoothed_state[0]))
print('smoothsd', fmt(np.sqrt(s.smoothed_state_cov[0, 0])))
