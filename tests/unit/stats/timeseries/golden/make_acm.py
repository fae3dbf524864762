#!/usr/bin/env python3
"""Golden values for the ACM filter and smoother with a psi that never bounds:
they are then the Kalman filter and fixed-interval smoother of the AR(2)
model observed with additive noise, from statsmodels KalmanFilter (state
(x_t, x_(t-1)), companion transition, start from the filtered state 0 with
covariance P0, so the first prediction covariance is Phi P0 Phi' + s2 e1 e1').
The forward-backward average is the forward filter and the same filter run
over the reversed series, each variance floored at v0, combined by their
precisions. With a gross outlier beyond the psi's b (and every other
standardised residual inside a) the filter ignores it: the reference is the
Kalman filter with that observation missing.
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
from statsmodels.tsa.statespace.kalman_smoother import KalmanSmoother  # noqa: E402


def model(kind, obs):
    """The AR(2)-plus-noise model over obs, filtered or smoothed by kind."""
    k = kind(k_endog=1, k_states=2, k_posdef=1)
    k.bind(obs.copy())
    k['design'] = np.array([[1.0, 0.0]])
    k['obs_cov'] = np.array([[v0]])
    k['transition'] = T
    k['selection'] = np.array([[1.0], [0.0]])
    k['state_cov'] = np.array([[s2]])
    k.initialize_known(np.zeros(2), T @ P0 @ T.T + np.diag([s2, 0.0]))
    k.tolerance = 0
    return k


def kalman(obs):
    return model(KalmanFilter, obs).filter()


def average(obs):
    fw, bw = kalman(obs), kalman(obs[::-1])
    fv = np.maximum(v0, fw.filtered_state_cov[0, 0])
    bv = np.maximum(v0, bw.filtered_state_cov[0, 0][::-1])
    var = 1 / (1 / fv + 1 / bv)
    return (bw.filtered_state[0][::-1] / bv + fw.filtered_state[0] / fv) * var, np.sqrt(var)


f = kalman(y)
s = model(KalmanSmoother, y).smooth()
ave, avesd = average(y)
outlier = 20
y2 = y.copy()
y2[outlier] = float(np.float32(y[outlier] + 1000))
missing = y.copy()
missing[outlier] = np.nan
ave2, avesd2 = average(missing)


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
print('ave', fmt(ave))
print('avesd', fmt(avesd))
print('y2', fmt(y2))
print('ave2', fmt(ave2))
print('avesd2', fmt(avesd2))
